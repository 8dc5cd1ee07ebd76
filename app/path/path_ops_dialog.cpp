/*
 * Turns clicks in the drawing into a union, intersection, difference or shadow of outlines. PickAt
 * keeps each hit element in originals_ and a path copy of it in clones_, at the same index, then
 * calls ApplyOperation, which waits until the chosen operation has the picks it needs. The
 * geometry is computed on the copies, while the originals serve the undo record. Results pass
 * through AddResult into results_ and from there into the document, after which pick mode ends.
 */
#include "app/path/path_ops_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "elements/shapes/path_form.h"
#include "offset/booleans.h"
#include "path/path.h"
#include "platform/message.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

int Contours(const EPath& p) {
  int n = 0;
  for (int k : p.m_kinds)
    if (k == kNodeMove) ++n;
  return n;
}

// A boolean of two picked outlines; operands of several contours are taken
// by the even-odd rule, contour holes included.
EPath* Combine(EPath& a, EPath& b, int operation) {
  // The pairwise path methods are used only when both operands have at most one contour. A ring,
  // with an outer and an inner outline, counts 2 and already sends the pair to CombineEvenOdd.
  if (Contours(a) > 1 || Contours(b) > 1) return CombineEvenOdd(a, b, operation);
  switch (operation) {
    case CSoudureDlg::kDifference: return a.SubtractPath(&b);
    case CSoudureDlg::kUnion: return a.WeldPath(&b);
    default: return a.IntersectPath(&b);
  }
}

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

CSoudureDlg::CSoudureDlg(QWidget* owner) : FramedDialog(owner, 8, 3), owner_(owner) {
  setObjectName("CSoudureDlg");
  setWindowTitle(QText(offset_text::kOperationCaption));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tree3412");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  layout->addWidget(tree_);
  auto* group = new QGroupBox(this);
  auto* inner = new QVBoxLayout(group);
  toggle_ = new QPushButton(QText(offset_text::kPickPath), group);
  toggle_->setObjectName("check4822");
  toggle_->setCheckable(true);
  close_ = new QPushButton(QText(offset_text::kClose), group);
  close_->setObjectName("close");
  inner->addWidget(toggle_);
  inner->addWidget(close_);
  layout->addWidget(group);
  connect(toggle_, &QPushButton::clicked, this, [this] { OnPathSelection(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  // Clearing and refilling the tree also changes the current item; without filling_ those changes
  // would overwrite operation_ and drop the picks.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    if (!filling_) OnTreeSelChanged();
  });
}

CSoudureDlg::~CSoudureDlg() { DropPicks(); }

bool CSoudureDlg::Open(SViewWidget* view, int operation) {
  view_ = view;
  operation_ = operation;
  pickCount_ = 0;
  FillOperationTree();
  show();
  return true;
}

void CSoudureDlg::FillOperationTree() {
  filling_ = true;
  tree_->clear();
  rootItem_ = new QTreeWidgetItem(tree_, QStringList(QText(offset_text::kOperationRoot)));
  intersectionItem_ = new QTreeWidgetItem(rootItem_, QStringList(QText(offset_text::kOperationIntersection)));
  unionItem_ = new QTreeWidgetItem(rootItem_, QStringList(QText(offset_text::kOperationUnion)));
  shadowItem_ = new QTreeWidgetItem(rootItem_, QStringList(QText(offset_text::kOperationShadow)));
  differenceItem_ = new QTreeWidgetItem(rootItem_, QStringList(QText(offset_text::kOperationDifference)));
  tree_->expandAll();
  SelectOperationItem();
  filling_ = false;
}

void CSoudureDlg::SelectOperationItem() {
  QTreeWidgetItem* item = rootItem_;
  switch (operation_) {
    case kUnion: item = unionItem_; break;
    case kIntersection: item = intersectionItem_; break;
    case kShadow: item = shadowItem_; break;
    case kDifference: item = differenceItem_; break;
    default: break;
  }
  tree_->setCurrentItem(item);
}

// Choosing the root row leaves operation_ as it was, since no branch matches it. The picks are
// dropped in every case, so operands clicked for one operation are not carried over to another.
void CSoudureDlg::OnTreeSelChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr)
    operation_ = kNone;
  else if (item == intersectionItem_)
    operation_ = kIntersection;
  else if (item == unionItem_)
    operation_ = kUnion;
  else if (item == shadowItem_)
    operation_ = kShadow;
  else if (item == differenceItem_)
    operation_ = kDifference;
  DropPicks();
}

void CSoudureDlg::OnPathSelection() {
  pickMode_ = pickMode_ ? 0 : 1;
  toggle_->setChecked(pickMode_ != 0);
  if (!pickMode_) DropPicks();
  if (SViewWidget* v = view_.data()) {
    SView& view = v->View();
    auto dc = view.CreateClientDC();
    if (dc) view.OnPrepareDC(dc.get());
    SetCurrentTool(&view, dc.get(), 1, TRUE);
    if (pickMode_) view.RebuildTracker();
  }
}

void CSoudureDlg::AttachView(SViewWidget* view) {
  if (view == view_.data()) return;
  DropPicks();
  view_ = view;
}

SDoc* CSoudureDlg::Document() const {
  SViewWidget* v = view_.data();
  return v ? v->View().GetDocument() : nullptr;
}

// The copies are owned and freed here; the originals belong to the document and are only
// forgotten.
void CSoudureDlg::DropPicks() {
  pickCount_ = 0;
  originals_.clear();
  clones_.clear();
}

void CSoudureDlg::PickAt(int x, int y) {
  if (!pickMode_) return;
  SViewWidget* v = view_.data();
  SDoc* doc = Document();
  if (v == nullptr || doc == nullptr) {
    // The window's view has gone: nothing of it is used any more.
    DropPicks();
    return;
  }
  SView& view = v->View();
  bool accepted = false;
  // Walks the list from its end and stops at the first usable element, so of two overlapping paths
  // the later one in m_elements is picked. An unusable element does not end the search: a text
  // line above a path brings up the message, and the same click still picks the path.
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend() && !accepted; ++it) {
    SElem* e = *it;
    if (!e->HitTest(&view, x, y, 0)) continue;
    if (e->m_erased) continue;
    if (e->IsPath()) {
      originals_.push_back(e);
      clones_.emplace_back(static_cast<EPath*>(e->Clone()));
      ++pickCount_;
      accepted = true;
    } else if (e->IsEllipse() || e->IsCircle()) {
      EPath* outline = PathFormInStyle(e, PathForm::curves);
      if (outline == nullptr) continue;
      outline->RecalcBounds(1);
      originals_.push_back(e);
      clones_.emplace_back(outline);
      ++pickCount_;
      accepted = true;
    } else if (e->IsTextLine() || e->IsPicture() || e->IsDimensionLines() || e->IsTemplate()) {
      AfxMessageBox(offset_text::kConvertToPath, MB_OK);
    }
  }
  if (accepted) ApplyOperation();
}

// Takes ownership of result. A single contour is passed on whole; several are split so that each
// becomes an element of its own, and the combined path is then deleted.
void CSoudureDlg::AddResult(EPath* result) {
  if (result == nullptr) return;
  if (Contours(*result) <= 1) {
    results_.push_back(result);
    return;
  }
  EPathList parts;
  result->SplitContours(parts);
  results_.insert(results_.end(), parts.begin(), parts.end());
  delete result;
}

// Runs after each accepted pick. A branch either returns to wait for more, discards the picks, or
// sets finish and goes on to the common end, which adds the results and leaves pick mode.
void CSoudureDlg::ApplyOperation() {
  SDoc* doc = Document();
  SViewWidget* v = view_.data();
  if (doc == nullptr || v == nullptr) {
    DropPicks();
    return;
  }
  bool finish = false;
  if (pickCount_ == 2 && (operation_ == kDifference || operation_ == kUnion || operation_ == kIntersection)) {
    SElem* a = originals_.front();
    SElem* b = originals_.back();
    EPath* result = nullptr;
    // Clicking the same element twice gives no result, yet finish is still set below, so picking
    // ends with the drawing unchanged. A null from Combine ends the same way.
    if (a != b) {
      WaitCursor wait;
      result = Combine(*clones_.front(), *clones_.back(), operation_);
    }
    if (result) {
      const UINT label = operation_ == kDifference ? 2807 : (operation_ == kUnion ? 2556 : 2659);
      doc->SaveElementForUndo(a, true, label, true);
      if (operation_ != kDifference) doc->SaveElementForUndo(b, true, label, false);
      AddResult(result);
    }
    finish = true;
  } else if (pickCount_ == 2) {
    return;  // a pair for no operation or for the shadow waits for a third click
  } else if (pickCount_ == 1 && operation_ == kShadow) {
    SElem* o = originals_.front();
    EPath* c = clones_.front().get();
    int dx = 0, dy = 0, inside = 0;
    COLORREF colour = 255;
    bool ok;
    if (shadowPrompt_) {
      ok = shadowPrompt_(&dx, &dy, &colour, &inside);
    } else {
      CShadowDlg dlg(nullptr);
      ok = dlg.exec() == QDialog::Accepted;
      SView& view = v->View();
      const CPoint off = ShadowOffset(dlg.direction, dlg.inside != 0, view.FromDisplayUnit(dlg.distanceX),
                                      view.FromDisplayUnit(dlg.distanceY));
      dx = off.x;
      dy = off.y;
      colour = dlg.GetColor();
      inside = dlg.GetInside();
    }
    if (!ok) return;  // the pick stays, picking goes on
    std::unique_ptr<EPath> s(static_cast<EPath*>(c->Clone()));
    CRect r;
    s->GetBounds(&r, 0);
    // Shifts the copy by dx, dy, taking its lower left corner as the reference: with left at 1000
    // and dx 250, the copy's left edge goes to 1250. The unshifted c is still needed for the
    // subtraction.
    s->Move(r.left, ElemBottom(r), r.left + dx, ElemBottom(r) + dy);
    s->RecalcBounds(1);
    EPath* shadow = nullptr;
    {
      WaitCursor wait;
      // Outside, the shadow is what the shifted copy shows beyond the outline; inside, it is the
      // part of the outline that the shifted copy leaves uncovered.
      shadow = inside ? c->SubtractPath(s.get()) : s->SubtractPath(c);
    }
    if (shadow) {
      doc->SaveElementForUndo(o, false, 2628, true);
      shadow->SetPenColor(colour, 0);
      AddResult(shadow);
    }
    finish = true;
  } else if (pickCount_ == 1) {
    return;  // the next pick completes the pair
  } else {
    DropPicks();
    v->View().InvalidateArea(nullptr, TRUE);
    return;
  }
  if (!finish) return;
  pickMode_ = 0;
  bool added = false;
  for (EPath* r : results_) {
    r->Select(1);
    // Results with fewer than two points are deleted here instead of being handed to the document.
    if (r->m_points.size() >= 2) {
      doc->AddElement(r, false);
      doc->AddSelectionKind(r);
      added = true;
    } else {
      delete r;
    }
  }
  results_.clear();
  if (added) doc->InvalidateSelectionArea(&v->View());
  DropPicks();
  toggle_->setChecked(false);
  v->View().RebuildTracker();
  v->RedrawAll();
}

void CSoudureDlg::reject() {
  // clear() deletes the items, so the pointers to them are reset as well, with the selection
  // handler muted meanwhile. Open builds the tree anew.
  filling_ = true;
  tree_->clear();
  rootItem_ = intersectionItem_ = unionItem_ = shadowItem_ = differenceItem_ = nullptr;
  filling_ = false;
  operation_ = kNone;
  DropPicks();
  if (auto* frame = dynamic_cast<CMainFrame*>(owner_))
    frame->PostClosePanel(kMsgPathOperations);
  else
    hide();
}

}  // namespace pavrino::app
