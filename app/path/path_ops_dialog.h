// The "Opération" window: union, intersection and difference of two picked
// closed outlines, or the drop shadow of one, each in one undoable step.
// The user chooses the operation in the tree, presses "Sélection du chemin"
// and clicks the operands in the drawing.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class EPath;
class SDoc;
class SElem;
class SViewWidget;

namespace pavrino::app {

// The closing message of the window's slot in the main frame.
inline constexpr unsigned kMsgPathOperations = 1042;

class CSoudureDlg : public FramedDialog {
 public:
  enum Operation { kNone = 0, kUnion = 1, kIntersection = 2, kShadow = 3, kDifference = 4 };

  explicit CSoudureDlg(QWidget* owner);
  ~CSoudureDlg() override;

  // Binds the window to a view with an operation chosen and shows it.
  bool Open(SViewWidget* view, int operation);
  // A left-button release in the bound view (client pixels).
  void PickAt(int x, int y);
  // A view got the focus: the picks are dropped when it is another one.
  void AttachView(SViewWidget* view);
  void ApplyOperation();
  void DropPicks();

  int Operation() const { return operation_; }
  int PickMode() const { return pickMode_; }
  int PickCount() const { return pickCount_; }
  QTreeWidget* Tree() const { return tree_; }
  QPushButton* Toggle() const { return toggle_; }
  QPushButton* CloseButton() const { return close_; }
  SViewWidget* BoundView() const { return view_.data(); }

  void reject() override;

  // The shadow parameters are asked through this (the shadow dialog by
  // default); a test answers it.
  using ShadowPrompt = std::function<bool(int* dx, int* dy, COLORREF* colour, int* inside)>;
  void SetShadowPrompt(ShadowPrompt prompt) { shadowPrompt_ = std::move(prompt); }

 private:
  void FillOperationTree();
  void SelectOperationItem();
  void OnTreeSelChanged();
  void OnPathSelection();
  SDoc* Document() const;
  void AddResult(EPath* result);

  QTreeWidget* tree_;
  QPushButton* toggle_;
  QPushButton* close_;
  QTreeWidgetItem* rootItem_ = nullptr;
  QTreeWidgetItem* intersectionItem_ = nullptr;
  QTreeWidgetItem* unionItem_ = nullptr;
  QTreeWidgetItem* shadowItem_ = nullptr;
  QTreeWidgetItem* differenceItem_ = nullptr;
  QWidget* owner_;
  QPointer<SViewWidget> view_;
  int pickMode_ = 0;
  int pickCount_ = 0;
  int operation_ = kNone;
  bool filling_ = false;
  std::vector<std::unique_ptr<EPath>> clones_;
  std::vector<SElem*> originals_;
  std::vector<EPath*> results_;
  ShadowPrompt shadowPrompt_;
};

}  // namespace pavrino::app
