// Element insertion, undo recording, undo, redo and revert.
#include <unistd.h>

#include <algorithm>

#include "document/doc.h"
#include "document/doc_util.h"
#include "document/undo_record.h"
#include "elements/elem_lifetime.h"
#include "path/path.h"
#include "platform/strings.h"

using docutil::BoundsOf;
using docutil::UniteSkipNull;

namespace {

// How a path's nodes are laid out: its node selection holds point and node
// numbers, which name the same nodes only while the layout stays.
struct NodeLayout {
  std::size_t kinds = 0, points = 0;
  bool operator==(const NodeLayout&) const = default;
};

NodeLayout LayoutOf(SElem* e) {
  const auto* p = e && e->IsPath() ? static_cast<const EPath*>(e) : nullptr;
  return p ? NodeLayout{p->m_kinds.size(), p->m_points.size()} : NodeLayout{};
}

// An undone or redone path whose nodes were put in or taken out keeps no
// node selection: its numbers would name other nodes.
void ForgetShiftedNodeSelection(SElem* e, const NodeLayout& before) {
  if (e->IsPath() && !(LayoutOf(e) == before)) e->ClearNodeSelection();
}

// The record of an element that came into the drawing in the step being
// recorded, or null. Undo takes such an element out again as it then
// stands and Redo gives it back as the step left it, whatever the step did
// to it after its arrival: a copy of it recorded in between would be what
// Undo gave back, and it would stay in the drawing.
SElem* ArrivalInStep(SElem* e, int step) {
  if (e->m_undoList.empty()) return nullptr;
  SElem* last = e->m_undoList.back();
  if (last->m_stepNumber != step || !last->IsUndo()) return nullptr;
  return static_cast<CUndo*>(last)->m_kind == CUndo::kInsert ? last : nullptr;
}

}  // namespace

std::function<bool(SElem*)> SDoc::s_isBlankText = [](SElem*) { return false; };

std::uint64_t AvailablePhysicalMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

bool SDoc::MayRecordBitmap() const { return g_nbImageUndo > 0 && AvailablePhysicalMemory() > 20000; }

void SDoc::OpenStep(UINT label) {
  m_undoStep += 1;
  m_undoLabels.resize(static_cast<std::size_t>(std::max(0, m_undoStep - 1)));
  m_undoLabels.push_back(label);
}

SElem* SDoc::Snapshot(SElem* element, UINT label) {
  if (SElem* arrival = ArrivalInStep(element, m_undoStep)) return arrival;
  SElem* clone = element->Clone();
  if (!clone) return nullptr;
  clone->m_stepNumber = m_undoStep;
  clone->m_labelId = static_cast<int>(label);
  element->m_stepNumber = m_undoStep;
  element->m_labelId = static_cast<int>(label);
  element->m_undoList.push_back(clone);
  NoteHistory(element);
  return clone;
}

bool SDoc::RecordInsertion(SElem* element, bool newStep) {
  if (element->IsBitmap() && g_nbImageUndo <= 0) return false;
  if (newStep) OpenStep(IDS_UNDO_INSERT);
  // The record of an arrival holds no copy of the element: undone, the
  // element is erased as it stands (a large import is not held twice).
  InstallUndoRecordHandler();
  auto* clone = new CUndo;
  clone->m_kind = CUndo::kInsert;
  clone->m_stepNumber = m_undoStep;
  clone->m_erased = 1;
  if (newStep) clone->m_labelId = IDS_UNDO_INSERT;
  element->m_stepNumber = m_undoStep;
  if (newStep) element->m_labelId = IDS_UNDO_INSERT;
  element->m_undoList.push_back(clone);
  NoteHistory(element);
  // Every redo history goes. When they are known to be gone already (a list
  // being inserted, or no undo since they were last cleared) only the new
  // element's own may remain: adding many elements one by one stays linear.
  if (m_redoCleared || m_redoHistoriesEmpty) {
    if (!element->m_redoList.empty()) DeleteListObjects(element->m_redoList);
  } else {
    ClearRedoHistories();
  }
  m_redoSteps = 0;
  if (newStep) TrimUndoHistory();
  return true;
}

void SDoc::AddElement(SElem* element, bool newStep) {
  if (!element) return;
  element->m_erased = 0;
  m_elements.push_back(element);
  NoteJoined();
  RecordInsertion(element, newStep);
  SetModified(TRUE);
  if (element->IsSelected()) AddSelectionKind(element);
}

void SDoc::AddElementAtHead(SElem* element, bool newStep) {
  if (!element) return;
  element->m_erased = 0;
  m_elements.push_front(element);
  NoteJoined();
  RecordInsertion(element, newStep);
  SetModified(TRUE);
  if (element->IsSelected()) AddSelectionKind(element);
}

void SDoc::InsertElementAfter(ElemPos pos, SElem* element, bool newStep) {
  if (!element) return;
  if (pos == m_elements.end())
    m_elements.push_back(element);
  else
    m_elements.insert(std::next(pos), element);
  NoteJoined();
  RecordInsertion(element, newStep);
  SetModified(TRUE);
  if (element->IsSelected()) AddSelectionKind(element);
}

void SDoc::InsertElementBefore(ElemPos pos, SElem* element, bool newStep) {
  if (!element) return;
  m_elements.insert(pos, element);
  NoteJoined();
  SetModified(TRUE);
  RecordInsertion(element, newStep);
  if (element->IsSelected()) AddSelectionKind(element);
}

void SDoc::KeepPreviewInHistory(SElem* preview, SElem* replaced) {
  if (!preview) return;
  bool handed = false;
  if (replaced && replaced != preview && replaced->m_erased && !replaced->m_undoList.empty()) {
    SElem* last = replaced->m_undoList.back();
    if (last->IsUndo() && static_cast<CUndo*>(last)->m_kind == CUndo::kInsert && last->m_stepNumber == m_undoStep &&
        m_undoStep > 0) {
      replaced->m_undoList.pop_back();
      delete last;
      replaced->m_stepNumber = replaced->m_undoList.empty() ? 0 : replaced->m_undoList.back()->m_stepNumber;
      replaced->m_labelId = replaced->m_undoList.empty() ? 0 : replaced->m_undoList.back()->m_labelId;
      ForgetHistoryIndex();
      handed = true;
    }
  }
  RecordInsertion(preview, !handed);
}

void SDoc::AppendElement(SElem* element) {
  if (!element) return;
  NoteArrival(element);
  m_elements.push_back(element);
  NoteJoined();
  if (element->IsSelected()) AddSelectionKind(element);
  SetModified(TRUE);
}

void SDoc::RecordTextInsertion(SElem* element) {
  if (!element) return;
  RecordInsertion(element, true);
  SetModified(TRUE);
}

void SDoc::AddElementList(SElemList& list, bool newStep) {
  // Every insertion drops the redo histories; once is enough for the list
  // (and keeps a long list from walking the document once per element).
  ClearRedoHistories();
  m_redoCleared = true;
  bool first = true;
  for (SElem* element : list) {
    AddElement(element, newStep && first);
    first = false;
  }
  m_redoCleared = false;
  list.clear();  // the document owns them now
  if (newStep) TrimUndoHistory();
}

void SDoc::AddElementListAtHead(SElemList& list, bool newStep) {
  bool first = true;
  for (SElem* element : list) {
    AddElementAtHead(element, newStep && first);
    first = false;
  }
  list.clear();
  if (newStep) TrimUndoHistory();
}

void SDoc::SaveElementForUndo(SElem* element, bool erase, UINT label, bool newStep) {
  if (!element) return;
  const bool bitmapRefused = element->IsBitmap() && !MayRecordBitmap();
  if (bitmapRefused) {
    if (erase) {
      element->m_erased = 1;
      RecomputeSelectionKinds(m_elements);
    }
    return;
  }
  if (element->m_erased) return;
  const auto labels = m_undoLabels;
  if (newStep) OpenStep(label);
  if (!Snapshot(element, label)) {
    if (newStep) {
      m_undoStep -= 1;
      m_undoLabels = labels;
    }
    return;
  }
  if (!m_redoCleared) ClearRedoHistories();
  m_redoSteps = 0;
  if (erase) {
    element->Select(FALSE);
    element->m_erased = 1;
  }
  if (newStep) TrimUndoHistory();
  if (erase && !m_recordBatch) RecomputeSelectionKinds(m_elements);
}

void SDoc::BeginRecordBatch() {
  ClearRedoHistories();
  m_redoCleared = true;
  m_recordBatch = true;
}

void SDoc::EndRecordBatch() {
  if (!m_recordBatch) return;
  m_redoCleared = false;
  m_recordBatch = false;
  RecomputeSelectionKinds(m_elements);
}

namespace {

void EraseElement(SElem* element) {
  element->Select(FALSE);
  element->m_erased = 1;
}

// Elements asked whether they go when the selection is erased may leave a
// part of theirs in the document: it is this document while they answer.
class ActiveDocumentScope {
 public:
  explicit ActiveDocumentScope(ElemDocument* doc) : m_saved(GetActiveElemDocument()) { SetActiveElemDocument(doc); }
  ~ActiveDocumentScope() { SetActiveElemDocument(m_saved); }

 private:
  ElemDocument* m_saved;
};

}  // namespace

void SDoc::SaveSelectionForUndo(bool erase, UINT label, bool newStep) {
  ActiveDocumentScope activeDocument(this);
  const auto labels = m_undoLabels;
  if (newStep) OpenStep(label);
  bool saved = false;
  for (SElem* e : m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsBitmap()) {
      if (MayRecordBitmap()) {
        if (Snapshot(e, label)) saved = true;
        if (erase) EraseElement(e);
      } else if (g_nbImageUndo <= 0 && erase) {
        EraseElement(e);
      }
    } else if (!e->IsTemplate()) {
      if (Snapshot(e, label)) saved = true;
      if (erase && e->IsSelectedIn(nullptr)) EraseElement(e);
    } else {
      // A selected frame moves, turns and scales with the rest of the
      // selection, so Undo has to put it back with the rest.
      if (Snapshot(e, label)) saved = true;
      if (erase) EraseElement(e);
    }
  }
  if (!saved) {
    if (newStep) {
      m_undoStep -= 1;
      m_undoLabels = labels;
    }
    if (erase) RecomputeSelectionKinds(m_elements);
    return;
  }
  m_redoSteps = 0;
  if (erase) RecomputeSelectionKinds(m_elements);
  ClearRedoHistories();
  TrimUndoHistory();
}

void SDoc::SaveAllForUndo(bool erase, UINT label, bool newStep) {
  const auto labels = m_undoLabels;
  if (newStep) OpenStep(label);
  bool saved = false;
  auto snapshot = [&](SElem* e) {
    if (!Snapshot(e, label)) return;
    saved = true;
    DeleteListObjects(e->m_redoList);
    m_redoSteps = 0;
  };
  for (SElem* e : m_elements) {
    if (e->m_erased) continue;
    if (e->IsBitmap()) {
      if (MayRecordBitmap()) snapshot(e);
      if (erase) EraseElement(e);
    } else if (!e->IsTemplate()) {
      snapshot(e);
      if (erase) EraseElement(e);
    } else if (erase) {
      EraseElement(e);
    }
  }
  if (!saved && newStep) {
    m_undoStep -= 1;
    m_undoLabels = labels;
    if (erase) RecomputeSelectionKinds(m_elements);
    return;
  }
  TrimUndoHistory();
  if (erase) RecomputeSelectionKinds(m_elements);
}

namespace {

// Records move or scale records for the selection; returns whether any was made.
template <class MakeRecord>
bool RecordSelectionDeltas(SDoc& doc, bool erase, UINT label, MakeRecord make) {
  ActiveDocumentScope activeDocument(&doc);
  bool saved = false;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    const bool bitmap = e->IsBitmap();
    if (bitmap && g_nbImageUndo <= 0) {
      if (erase) EraseElement(e);
      continue;
    }
    if (ArrivalInStep(e, doc.m_undoStep)) {
      saved = true;
      if (erase && (bitmap || e->IsTemplate() || e->IsShadow() || e->IsSelectedIn(nullptr))) EraseElement(e);
      continue;
    }
    if (e->IsTemplate() || e->IsShadow()) {
      // A frame carries its content: it is kept whole rather than as a move
      // or a scale, so Undo gives back frame and content as they were. So
      // is a shadow: selected without its shape, a move changes where its
      // shadow falls, but Undo finds it deselected and a move given back
      // then would carry its shape away instead.
      if (SElem* whole = e->Clone()) {
        whole->m_stepNumber = doc.m_undoStep;
        whole->m_labelId = static_cast<int>(label);
        e->m_stepNumber = doc.m_undoStep;
        e->m_labelId = static_cast<int>(label);
        e->m_undoList.push_back(whole);
        doc.NoteHistory(e);
        doc.m_redoSteps = 0;
        saved = true;
      }
      if (erase) EraseElement(e);
      continue;
    }
    CUndo* record = make(e);
    record->m_stepNumber = doc.m_undoStep;
    record->m_labelId = static_cast<int>(label);
    e->m_stepNumber = doc.m_undoStep;
    e->m_labelId = static_cast<int>(label);
    e->m_undoList.push_back(record);
    doc.NoteHistory(e);
    doc.m_redoSteps = 0;
    saved = true;
    if (erase && (bitmap || e->IsTemplate() || e->IsSelectedIn(nullptr))) EraseElement(e);
  }
  return saved;
}

}  // namespace

void SDoc::SaveSelectionMoveForUndo(int fromX, int fromY, int toX, int toY, bool erase, UINT label,
                                    bool newStep) {
  InstallUndoRecordHandler();
  const auto labels = m_undoLabels;
  if (newStep) OpenStep(label);
  const bool saved = RecordSelectionDeltas(*this, erase, label, [&](SElem*) {
    auto* r = new CUndo;
    r->m_kind = CUndo::kMove;
    r->m_from = CPoint(fromX, fromY);
    r->m_to = CPoint(toX, toY);
    return r;
  });
  if (!saved) {
    if (newStep) {
      m_undoStep -= 1;
      m_undoLabels = labels;
    }
    return;
  }
  if (erase) RecomputeSelectionKinds(m_elements);
  ClearRedoHistories();
  TrimUndoHistory();
}

void SDoc::SaveSelectionScaleForUndo(double sx, double sy, bool erase, UINT label, bool newStep) {
  InstallUndoRecordHandler();
  const auto labels = m_undoLabels;
  if (newStep) OpenStep(label);
  const bool saved = RecordSelectionDeltas(*this, erase, label, [&](SElem* e) {
    auto* r = new CUndo;
    r->m_kind = CUndo::kScale;
    r->m_scaleX = sx;
    r->m_scaleY = sy;
    r->m_oldBounds = BoundsOf(e, false);
    return r;
  });
  if (!saved) {
    if (newStep) {
      m_undoStep -= 1;
      m_undoLabels = labels;
    }
    return;
  }
  if (erase) RecomputeSelectionKinds(m_elements);
  ClearRedoHistories();
  TrimUndoHistory();
}

void SDoc::ClearRedoHistories() {
  for (SElem* e : m_elements)
    if (!e->m_redoList.empty()) DeleteListObjects(e->m_redoList);
  for (SElem* e : m_holdList)
    if (!e->m_redoList.empty()) DeleteListObjects(e->m_redoList);
  m_redoHistoriesEmpty = true;
}

namespace {

// The oldest step taken out of one element's history, as one round of the
// trim: false when the element, erased in that step, has to go.
bool DropOldestStep(SElem* e) {
  if (e->m_stepNumber == 1 && e->m_erased) return false;
  if (e->m_undoList.empty()) e->m_stepNumber = 0;
  for (auto u = e->m_undoList.begin(); u != e->m_undoList.end();) {
    if ((*u)->m_stepNumber == 1) {
      delete *u;
      u = e->m_undoList.erase(u);
      e->m_stepNumber = 0;
    } else {
      (*u)->m_stepNumber -= 1;
      e->m_stepNumber = (*u)->m_stepNumber;
      ++u;
    }
  }
  for (auto r = e->m_redoList.begin(); r != e->m_redoList.end();) {
    if ((*r)->m_stepNumber == 1) {
      delete *r;
      r = e->m_redoList.erase(r);
    } else {
      (*r)->m_stepNumber -= 1;
      ++r;
    }
  }
  return true;
}

// The records of a history whose steps ascend to the element's own step.
bool HistoryInOrder(const SElem* e) {
  if (e->m_undoList.empty() || e->m_undoList.back()->m_stepNumber != e->m_stepNumber) return false;
  int previous = 0;
  for (const SElem* u : e->m_undoList) {
    if (u->m_stepNumber < previous) return false;
    previous = u->m_stepNumber;
  }
  return true;
}

// Records of the oldest `count` steps deleted, the others renumbered.
void DropSteps(SElemList& records, int count) {
  for (auto r = records.begin(); r != records.end();) {
    if ((*r)->m_stepNumber <= count) {
      delete *r;
      r = records.erase(r);
    } else {
      (*r)->m_stepNumber -= count;
      ++r;
    }
  }
}

}  // namespace

namespace {

// What a trim of `drop` steps does to one element: false when the element, erased
// in a step that goes, has to go too.
bool TrimElement(SElem* e, int drop) {
  if (HistoryInOrder(e)) {
    if (e->m_erased && e->m_stepNumber <= drop) return false;  // its erasure can no longer be undone
    const int rounds = std::min(drop, e->m_stepNumber);
    DropSteps(e->m_undoList, rounds);
    DropSteps(e->m_redoList, rounds);
    e->m_stepNumber -= rounds;
    return true;
  }
  bool keep = true;
  for (int round = 0; round < drop && keep && e->m_stepNumber != 0; ++round) keep = DropOldestStep(e);
  return keep;
}

// The documents of this thread that keep an index of histories, linked
// through m_nextWatching (a plain pointer: nothing to tear down at exit).
thread_local SDoc* t_firstWatching = nullptr;

}  // namespace

void SDoc::NoteHistory(SElem* element) {
  if (!m_watchingElements) {
    SetElemEndHook(&SDoc::ElementEnded);
    m_nextWatching = t_firstWatching;
    t_firstWatching = this;
    m_watchingElements = true;
  }
  m_historyHolders.insert(element);
}

void SDoc::ElementEnded(SElem* element) {
  for (SDoc* doc = t_firstWatching; doc; doc = doc->m_nextWatching) doc->m_historyHolders.erase(element);
}

void SDoc::StopWatchingElements() {
  if (!m_watchingElements) return;
  for (SDoc** link = &t_firstWatching; *link; link = &(*link)->m_nextWatching)
    if (*link == this) {
      *link = m_nextWatching;
      break;
    }
  m_nextWatching = nullptr;
  m_watchingElements = false;
  m_historyHolders.clear();
}

void SDoc::TrimUndoHistory() {
  const int limit = g_undoLimit;
  if (m_undoStep <= limit && limit != 0) return;
  const int drop = m_undoStep - limit;
  if (drop <= 0) return;
  // All the steps beyond the limit go at once (a lowered limit can drop
  // thousands of steps); each element ends as it would after one round per
  // dropped step.
  if (m_historyIndexKnown && m_historyIndexListSize == m_elements.size()) {
    TrimByIndex(drop);
  } else {
    TrimByWalk(drop);
    m_historyIndexKnown = true;
  }
  m_historyIndexListSize = m_elements.size();
  m_undoStep -= drop;
  const auto labels = static_cast<std::ptrdiff_t>(std::min<std::size_t>(m_undoLabels.size(), static_cast<std::size_t>(drop)));
  m_undoLabels.erase(m_undoLabels.begin(), m_undoLabels.begin() + labels);
}

void SDoc::TrimByWalk(int drop) {
  m_historyHolders.clear();
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    SElem* e = *it;
    if (e->m_stepNumber == 0 || TrimElement(e, drop)) {
      if (e->m_stepNumber != 0) NoteHistory(e);
      ++it;
      continue;
    }
    DeleteListObjects(e->m_undoList);
    DeleteListObjects(e->m_redoList);
    delete e;
    it = m_elements.erase(it);
    SetModified(TRUE);
  }
}

void SDoc::TrimByIndex(int drop) {
  // What the walk would visit: the elements with a history. Those left
  // without one leave the index; those that go are taken out of the list
  // in one pass, and only when there are any.
  const std::vector<SElem*> holders(m_historyHolders.begin(), m_historyHolders.end());
  std::unordered_set<SElem*> going;
  for (SElem* e : holders) {
    if (e->m_stepNumber != 0 && !TrimElement(e, drop)) {
      going.insert(e);
      continue;
    }
    if (e->m_stepNumber == 0) m_historyHolders.erase(e);
  }
  if (going.empty()) return;
  for (auto it = m_elements.begin(); it != m_elements.end() && !going.empty();) {
    SElem* e = *it;
    if (going.erase(e) == 0) {
      ++it;
      continue;
    }
    DeleteListObjects(e->m_undoList);
    DeleteListObjects(e->m_redoList);
    delete e;
    it = m_elements.erase(it);
    SetModified(TRUE);
  }
  // An element that was not in the list any more belongs to someone else:
  // it stays, and the index is built again at the next trim.
  if (!going.empty()) {
    for (SElem* e : going) m_historyHolders.erase(e);
    m_historyIndexKnown = false;
  }
}

void SDoc::Undo(DocView* view) {
  if (m_undoStep < 1) return;
  if (view) {
    view->DiscardTracker();
    const int tool = view->CurrentToolId();
    if (tool == 3 || tool == 32) view->LeaveTextEditing();
    if (tool == 3) RemoveEmptyTexts();
  }
  DeselectAll(view);
  m_redoHistoriesEmpty = false;  // the undone elements keep what they were
  ForgetHistoryIndex();          // and their histories move between the lists
  CRect r;
  for (SElem* e : m_elements) {
    if (e->m_stepNumber != m_undoStep) continue;
    r = UniteSkipNull(r, BoundsOf(e, true));
    const NodeLayout layout = LayoutOf(e);
    e->UndoStep(1);
    ForgetShiftedNodeSelection(e, layout);
    if (!e->m_erased) {
      e->Select(TRUE);
      AddSelectionKind(e);
    }
    r = UniteSkipNull(r, BoundsOf(e, true));
  }
  m_undoStep -= 1;
  m_redoSteps += 1;
  if (view && view->CurrentToolId() == 1) view->InvalidateSelectionMarks();
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::Redo(DocView* view) {
  if (m_redoSteps <= 0) return;
  m_undoStep += 1;
  if (view) view->DiscardTracker();
  DeselectAll(view);
  ForgetHistoryIndex();  // the redone elements take their histories back
  CRect r;
  for (SElem* e : m_elements) {
    if (e->m_redoList.empty() || e->m_redoList.back()->m_stepNumber != m_undoStep) continue;
    r = UniteSkipNull(r, BoundsOf(e, true));
    const NodeLayout layout = LayoutOf(e);
    e->RedoStep();
    ForgetShiftedNodeSelection(e, layout);
    if (!e->m_erased) {
      e->Select(TRUE);
      AddSelectionKind(e);
    }
    r = UniteSkipNull(r, BoundsOf(e, true));
  }
  m_redoSteps -= 1;
  if (view) view->InvalidateSelectionMarks();
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

CString SDoc::GetUndoMenuText() const {
  if (m_undoStep > 0 && static_cast<int>(m_undoLabels.size()) >= m_undoStep)
    return LoadStringId(m_undoLabels[static_cast<std::size_t>(m_undoStep - 1)]);
  return CString();
}

CString SDoc::GetRedoMenuText() const {
  CString text = LoadStringId(IDS_REDO);
  const int size = static_cast<int>(m_undoLabels.size());
  if (m_redoSteps > 0 && size >= m_redoSteps) {
    const CString label = LoadStringId(m_undoLabels[static_cast<std::size_t>(size - m_redoSteps)]);
    // "Redo" and the name of the step: the label's words after "Undo" up to
    // its key. A label without a key ("&Undo Image transformation") keeps
    // its whole name, and one without a name ("&Undo\tCtrl+Z") gives Redo
    // alone, never a word cut short.
    const int textTab = text.Find('\t');
    CString result = textTab >= 0 ? text.Left(textTab) : text;
    const int labelTab = label.Find('\t');
    const CString named = labelTab >= 0 ? label.Left(labelTab) : label;
    const int blank = named.Find(' ');
    if (blank >= 0) result += named.Mid(blank);
    result += "\tCtrl+Y";  // the key of Redo (Ctrl+R rotates)
    return result;
  }
  return text;
}

void SDoc::RevertLastStep(DocView* view) {
  if (m_undoStep < 1) return;
  if (view) view->DiscardTracker();
  DeselectAll(view);
  ForgetHistoryIndex();
  CRect r;
  for (SElem* e : m_elements) {
    if (e->m_stepNumber != m_undoStep) continue;
    r = UniteSkipNull(r, BoundsOf(e, true));
    e->UndoStep(0);
    if (!e->m_erased) {
      e->Select(TRUE);
      AddSelectionKind(e);
    }
    r = UniteSkipNull(r, BoundsOf(e, true));
  }
  if (!m_undoLabels.empty()) m_undoLabels.pop_back();
  m_undoStep -= 1;
  if (view) view->InvalidateSelectionMarks();
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::DuplicateSelection(UINT label) {
  if (label > 0) SaveSelectionForUndo(false, label, true);
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsTemplate() && !g_templateMode) continue;
    SElem* clone = e->Clone();
    if (clone) InsertElementBefore(it, clone, false);
  }
}

void SDoc::RemoveEmptyTexts() {
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    SElem* e = *it;
    if (e->IsTextLine() && e->m_redoList.empty() && s_isBlankText(e)) {
      SElem* next = RemoveElement(e);
      it = next ? std::find(m_elements.begin(), m_elements.end(), next) : m_elements.end();
    } else {
      ++it;
    }
  }
}
