/*
 * A panel that moves, resizes, condenses, slants, rotates, mirrors or sets the engraving depth of
 * the selected elements, by typed numbers. The tree picks the mode: TreeChanged loads that mode's
 * starting values, ApplyModeLook enables its fields, and ShowValues writes the numbers out. The
 * line edits are the working copy, so OnSpin and OnApply call ReadFields before using the stored
 * values. box_ caches the selection's bounds and goes stale when the drawing changes, so Bounds
 * has to run before a calculation that relies on it. Open supplies the view and the saved steps,
 * and SaveSteps writes the steps back on closing.
 */
#include "app/edit/transform_panel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/edit/transform_dialogs.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// Reference points in the 3 × 3 grid (row, column) and their control numbers.
struct RadioPlace {
  int row, column, id;
};
// Entry n - 1 belongs to reference point n. The points run clockwise from the top left corner (1)
// to the left middle (8), and 9 is the centre. Bounds fills box_.points in the same order, and
// radios_ uses the same n - 1 index, so the three must change together.
constexpr RadioPlace kRadioPlaces[9] = {
    {0, 0, 3464}, {0, 1, 3465}, {0, 2, 3466}, {1, 2, 3469}, {2, 2, 3472},
    {2, 1, 3471}, {2, 0, 3470}, {1, 0, 3467}, {1, 1, 3468},
};

// Which reference points a mode offers.
bool Offered(int mode, int n) {
  // Position offers the corners and the centre, mirror the middles of the sides, rotation all
  // nine. The other modes work on a size, an angle or a depth and offer none.
  switch (mode) {
    case STransformDlg::kPosition: return n == 1 || n == 3 || n == 5 || n == 7 || n == 9;
    case STransformDlg::kRotation: return n >= 1 && n <= 9;
    case STransformDlg::kMirror: return n == 2 || n == 4 || n == 6 || n == 8;
    default: return false;
  }
}

// The label handed to DuplicateSelection when a copy is made. Engraving makes no copies and passes
// its own label in OnApply.
UINT UndoLabelOf(int mode) {
  switch (mode) {
    case STransformDlg::kPosition: return IDS_UNDO_MOVE;
    case STransformDlg::kWidth:
    case STransformDlg::kHeight: return IDS_UNDO_RESIZE;
    case STransformDlg::kCondense: return IDS_UNDO_CONDENSE;
    case STransformDlg::kItalic: return IDS_UNDO_ITALIC;
    case STransformDlg::kRotation: return IDS_UNDO_ROTATE;
    case STransformDlg::kMirror: return IDS_UNDO_MIRROR;
    default: return IDS_UNDO_TRANSFORM;
  }
}

// An erased element can still be in the document's list, so the selection flag alone is not
// enough.
bool LiveSelected(SElem* e) { return !e->m_erased && e->IsSelected(); }
}  // namespace

STransformDlg::STransformDlg(QWidget* parent, std::function<void()> closePanel)
    : FramedDialog(parent, 6, 3), closePanel_(std::move(closePanel)) {
  setObjectName("STransformDlg");
  setWindowTitle(QText(92620));
  auto* outer = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tree3473");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  // The index of an item in items_ is its mode value, and 0 is the root, which stands for no mode.
  // RefreshControls and TreeChanged convert both ways by this index, so the order of the texts
  // below must follow the mode values.
  items_[0] = new QTreeWidgetItem(tree_, QStringList(QText(2459)));
  const QString texts[8] = {QText(2428), QText(2454), QText(2453), QText(2455), QText(2456), QText(2457), QText(2458), QText(92623)};
  for (int i = 1; i <= 8; ++i) items_[i] = new QTreeWidgetItem(items_[0], QStringList(texts[i - 1]));
  tree_->expandAll();
  outer->addWidget(tree_);
  // TreeChanged touches the fields, radios and buttons created further down, so the current item
  // must not be set before the constructor has built them all.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeChanged(); });

  auto* rows = new QGridLayout;
  // Builds one line of the panel: label, value, up and down arrows, step. The row number r is also
  // the one OnSpin receives (0 for x, 1 for y, 2 for the angle) and the first index of spins_.
  // Return in either edit applies the change.
  auto row = [this, rows](int r, QLabel*& label, const QString& text, QLineEdit*& value, const char* valueName,
                          QLineEdit*& step, const char* stepName) {
    label = new QLabel(text, this);
    rows->addWidget(label, r, 0);
    value = new QLineEdit(this);
    value->setObjectName(valueName);
    rows->addWidget(value, r, 1);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    for (int k = 0; k < 2; ++k) {
      auto* b = new QToolButton(this);
      b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
      b->setFixedSize(16, 11);
      b->setObjectName(QString("spin%1%2").arg(r + 1).arg(k == 0 ? "up" : "down"));
      spins_[r][k] = b;
      spin->addWidget(b);
      // r and k are captured by value because the loop and this lambda are long gone when the
      // button is clicked.
      connect(b, &QToolButton::clicked, this, [this, r, k] { OnSpin(r, k == 0); });
    }
    rows->addLayout(spin, r, 2);
    step = new QLineEdit(this);
    step->setObjectName(stepName);
    step->setMaximumWidth(48);
    rows->addWidget(step, r, 3);
    connect(value, &QLineEdit::returnPressed, this, [this] { OnApply(); });
    connect(step, &QLineEdit::returnPressed, this, [this] { OnApply(); });
  };
  // The label of the angle keeps its text, so no member holds it; those of x and y are rewritten
  // by ApplyModeLook.
  QLabel* angleLabel = nullptr;
  row(0, xLabel_, QText(2464), x_, "edit4835", xStep_, "edit3938");
  row(1, yLabel_, QText(2465), y_, "edit3474", yStep_, "edit4152");
  row(2, angleLabel, QText(3659), angle_, "edit3155", angleStep_, "edit4154");
  outer->addLayout(rows);

  auto* grid = new QGroupBox(QText(2428), this);
  auto* gridLayout = new QGridLayout(grid);
  for (int n = 1; n <= 9; ++n) {
    const RadioPlace& p = kRadioPlaces[n - 1];
    auto* r = new QRadioButton(grid);
    // Qt refuses to uncheck the checked button of an exclusive group, and TreeChanged has to clear
    // them all. ApplyModeLook therefore keeps at most one checked, the one matching reference_.
    r->setAutoExclusive(false);
    r->setObjectName(QString("radio%1").arg(p.id));
    gridLayout->addWidget(r, p.row, p.column, Qt::AlignCenter);
    radios_[n - 1] = r;
    connect(r, &QRadioButton::clicked, this, [this, n] { OnReference(n); });
  }
  outer->addWidget(grid);

  auto* buttons = new QHBoxLayout;
  undo_ = new QPushButton(QText(92603), this);
  undo_->setObjectName("button4137");
  copyButton_ = new QPushButton(QText(92621), this);
  copyButton_->setObjectName("button3463");
  apply_ = new QPushButton(QText(92622), this);
  apply_->setObjectName("button33000");
  apply_->setDefault(true);
  buttons->addWidget(undo_);
  buttons->addWidget(copyButton_);
  buttons->addWidget(apply_);
  outer->addLayout(buttons);
  connect(undo_, &QPushButton::clicked, this, [this] { OnUndo(); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
}

// Covers a panel destroyed without passing through reject; after a reject, stepsSaved_ turns this
// into a no-op.
STransformDlg::~STransformDlg() { SaveSteps(); }

SView* STransformDlg::View() const { return view_ ? &view_->View() : nullptr; }
SDoc* STransformDlg::Doc() const {
  SView* v = View();
  return v ? v->GetDocument() : nullptr;
}

// The steps are stored as whole ten-thousandths, so the default 5000 gives 0.5. They must be
// loaded before the refresh, which shows them. initialised_ lets SaveSteps write; without it a
// panel that was created but not opened would overwrite the profile.
void STransformDlg::Open(SViewWidget* view, int mode) {
  view_ = view;
  mode_ = mode;
  ProfileStore& p = ProgramProfile();
  yStepValue_ = p.GetInt("Preference", "DiffHauteur", 5000) / 10000.0;
  xStepValue_ = p.GetInt("Preference", "DiffLargeur", 5000) / 10000.0;
  angleStepValue_ = p.GetInt("Preference", "DiffAngle", 5000) / 10000.0;
  depth_ = 0;
  RefreshFromSelection();
  initialised_ = true;
  FocusField();
}

void STransformDlg::SetMode(int mode) {
  mode_ = mode;
  if (mode >= kPosition && mode <= kEngrave) FocusField();
  RefreshFromSelection();
  // A disabled widget does not take the focus in Qt. The field of the new mode may become enabled
  // during the refresh, so the focus is set again here.
  FocusField();
}

void STransformDlg::FocusField() {
  switch (mode_) {
    case kPosition: (xFirst_ ? x_ : y_)->setFocus(); break;
    case kWidth:
    case kCondense: x_->setFocus(); break;
    case kHeight:
    case kEngrave: y_->setFocus(); break;
    case kItalic:
    case kRotation: angle_->setFocus(); break;
    case kMirror:
      // The mirror offers the middles of the sides only: the radio of its
      // reference point.
      if (reference_ >= 1 && reference_ <= 9 && radios_[reference_ - 1]->isEnabled())
        radios_[reference_ - 1]->setFocus();
      else
        radios_[1]->setFocus();
      break;
    default: break;
  }
}

void STransformDlg::AttachView(SViewWidget* view) {
  view_ = view;
  // Without a view the whole panel goes grey, the tree included, but mode_ is kept for the next
  // view.
  if (view == nullptr) {
    DisableAll();
    return;
  }
  RefreshFromSelection();
}

// Measures the selection in document units. In the engraving mode it also resets depth_ and
// passes_ from the selected elements, so a caller that wants typed passes must read the fields
// after this call.
STransformDlg::Box STransformDlg::Bounds() {
  Box b;
  SDoc* doc = Doc();
  if (doc == nullptr) return b;
  const CRect r = doc->GetSelectionBounds(false, 0, false);
  // The rectangle's top is its smaller y, while in Box y grows upwards, hence the swap: a
  // rectangle with top 100 and bottom 300 gives bottom 100, top 300 and height 200.
  b.left = r.left, b.bottom = r.top, b.right = r.right, b.top = r.bottom;
  if (mode_ == kEngrave) {
    passes_ = 1;
    depth_ = 0;
    for (SElem* e : doc->m_elements) {
      if (!LiveSelected(e)) continue;
      const SEngraveDepth d = e->GetEngraveDepth();
      // Elements with different settings show the largest: depths 1 and 3 show 3. Applying then
      // writes the shown depth and passes to every selected element.
      depth_ = std::max(depth_, d.depth);
      passes_ = std::max(passes_, d.passes);
    }
  } else {
    depth_ = 0;
  }
  // An empty selection, or one without extent in either direction, returns before any, the sizes
  // and the points are filled in. Callers test any or the sizes before they divide.
  if (b.right <= b.left || b.top <= b.bottom) return b;
  b.any = true;
  b.width = b.right - b.left;
  b.height = b.top - b.bottom;
  // Integer halves: edges at 0 and 5 put the centre at 2.
  const int cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
  b.points[1] = {b.left, b.top};
  b.points[2] = {cx, b.top};
  b.points[3] = {b.right, b.top};
  b.points[4] = {b.right, cy};
  b.points[5] = {b.right, b.bottom};
  b.points[6] = {cx, b.bottom};
  b.points[7] = {b.left, b.bottom};
  b.points[8] = {b.left, cy};
  b.points[9] = {cx, cy};
  return b;
}

double STransformDlg::Rounded(double v) const {
  SCalcul::RoundDecimals(&v, GetViewSettings().precision);
  return v;
}

void STransformDlg::UpdateValues() {
  // This call also refreshes depth_, which the engraving branch below shows as it is, without a
  // unit conversion.
  box_ = Bounds();
  if (mode_ == kItalic || mode_ == kMirror) return;
  if (mode_ == kEngrave) {
    yValue_ = depth_;
    return;
  }
  SView* v = View();
  if (v == nullptr) return;
  // With a reference point x and y are its position, without one they are the width and height of
  // the selection.
  if (reference_ >= 1 && reference_ <= 9) {
    xValue_ = Rounded(v->ToDisplayUnit(box_.points[reference_].x));
    yValue_ = Rounded(v->ToDisplayUnit(box_.points[reference_].y));
  } else {
    xValue_ = Rounded(v->ToDisplayUnit(box_.width));
    yValue_ = Rounded(v->ToDisplayUnit(box_.height));
  }
}

void STransformDlg::RefreshFromSelection() {
  // Disabling the fields takes the focus away from them: the field that
  // held it gets it back when it stays enabled.
  QPointer<QWidget> had = focusWidget();
  RefreshControls();
  if (had && had->isEnabled() && focusWidget() != had) had->setFocus();
}

// If the tree already stands on the right item, the chosen reference point survives and the values
// are recomputed around it. Otherwise changing the item runs TreeChanged, which computes and shows
// everything itself, hence the early return.
void STransformDlg::RefreshControls() {
  DisableAll();
  if (View() == nullptr) return;
  UpdateValues();
  QTreeWidgetItem* wanted = mode_ >= kPosition && mode_ <= kEngrave ? items_[mode_] : items_[0];
  if (tree_->currentItem() != wanted) {
    tree_->setCurrentItem(wanted);  // runs TreeChanged
    return;
  }
  ApplyModeLook();
  ShowValues();
}

// The root item, or no item, gives kNone. With something selected, each mode starts from its own
// default: the bottom left corner for a move, the centre for a rotation, the top middle for a
// mirror, the current size for the resizing modes. The slant and rotation angles start from the
// last ones applied.
void STransformDlg::TreeChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  int mode = kNone;
  for (int i = 1; i <= 8; ++i)
    if (item == items_[i]) mode = i;
  mode_ = mode;
  for (QRadioButton* r : radios_) r->setChecked(false);
  xValue_ = yValue_ = angleValue_ = 0;
  box_ = Bounds();
  SView* v = View();
  if (box_.any && v) {
    reference_ = 0;
    switch (mode_) {
      case kPosition:
        reference_ = 7;
        xValue_ = v->ToDisplayUnit(box_.points[7].x);
        yValue_ = v->ToDisplayUnit(box_.points[7].y);
        break;
      case kWidth:
      case kHeight:
      case kCondense:
        xValue_ = v->ToDisplayUnit(box_.width);
        yValue_ = v->ToDisplayUnit(box_.height);
        break;
      case kItalic: angleValue_ = lastItalic_; break;
      case kRotation:
        reference_ = 9;
        xValue_ = v->ToDisplayUnit(box_.points[9].x);
        yValue_ = v->ToDisplayUnit(box_.points[9].y);
        angleValue_ = lastRotation_;
        break;
      case kMirror: reference_ = 2; break;
      case kEngrave: yValue_ = depth_; break;
      default: break;
    }
    if (mode_ != kMirror) {
      xValue_ = Rounded(xValue_);
      yValue_ = Rounded(yValue_);
    }
  }
  DisableAll();
  ApplyModeLook();
  ShowValues();
}

// Greys out every control but leaves the texts and stored values alone. ApplyModeLook is the
// counterpart that enables what the mode uses.
void STransformDlg::DisableAll() {
  for (QWidget* w : std::initializer_list<QWidget*>{tree_, x_, y_, angle_, xStep_, yStep_, angleStep_, apply_,
                                                    copyButton_, undo_})
    w->setEnabled(false);
  for (auto& row : spins_)
    for (QToolButton* b : row) b->setEnabled(false);
  for (QRadioButton* r : radios_) r->setEnabled(false);
}

void STransformDlg::ApplyModeLook() {
  tree_->setEnabled(true);
  // In these modes the first two fields hold sizes or a depth; in the others they hold
  // coordinates. The mirror uses neither field and leaves the labels as they were.
  const bool sizeLabels = mode_ == kNone || mode_ == kWidth || mode_ == kHeight || mode_ == kCondense ||
                          mode_ == kEngrave;
  if (mode_ != kMirror) {
    xLabel_->setText(sizeLabels ? QText(2461) : QText(2464));
    yLabel_->setText(mode_ == kEngrave ? QString("Z Pos..:") : sizeLabels ? QText(2460) : QText(2465));
  }
  bool xOn = false, yOn = false, angleOn = false;
  switch (mode_) {
    case kPosition:
    case kCondense: xOn = yOn = true; break;
    case kWidth: xOn = true; break;
    case kHeight:
    case kEngrave: yOn = true; break;
    case kItalic: angleOn = true; break;
    case kRotation: xOn = yOn = angleOn = true; break;
    default: break;
  }
  x_->setEnabled(xOn);
  xStep_->setEnabled(xOn);
  y_->setEnabled(yOn);
  yStep_->setEnabled(yOn);
  angle_->setEnabled(angleOn);
  angleStep_->setEnabled(angleOn);
  if (mode_ == kRotation) xStep_->setEnabled(true), yStep_->setEnabled(true);
  for (int k = 0; k < 2; ++k) {
    spins_[0][k]->setEnabled(xOn);
    spins_[1][k]->setEnabled(yOn);
    spins_[2][k]->setEnabled(angleOn);
  }
  for (int n = 1; n <= 9; ++n) {
    radios_[n - 1]->setEnabled(Offered(mode_, n));
    // This is where the radios become exclusive: a click that unchecks the current point, or
    // checks a second one, is corrected here.
    radios_[n - 1]->setChecked(Offered(mode_, n) && n == reference_);
  }
  const bool acts = mode_ != kNone;
  apply_->setEnabled(acts);
  copyButton_->setEnabled(acts);
  // Undo does not depend on a mode, so it stays available with kNone, when Apply and Copy are off.
  undo_->setEnabled(true);
}

void STransformDlg::ShowValues() {
  // The text shown is what ReadFields later reads back, so digits beyond the third decimal are
  // lost at that point: a stored step of 0.1234 shows as 0.123 and is 0.123 after the next spin or
  // apply.
  auto show = [](QLineEdit* e, double v) { e->setText(LanguageDecimals(QString::fromStdString(DialogNumber(v)))); };
  show(x_, xValue_);
  show(y_, yValue_);
  show(angle_, angleValue_);
  show(xStep_, xStepValue_);
  // In the engraving mode the second step field holds the passes; the step
  // itself is kept apart so that it is not lost.
  if (mode_ == kEngrave)
    yStep_->setText(QString::number(passes_));
  else
    show(yStep_, yStepValue_);
  show(angleStep_, angleStepValue_);
}

// Takes all six fields or none. The numbers are collected in read first, so a bad entry in the
// last field leaves the members as they were. Disabled fields are read as well. On failure the
// user gets a message and the focus goes to the faulty field.
bool STransformDlg::ReadFields() {
  struct Field {
    QLineEdit* edit;
    double* value;
  };
  // In the engraving mode the second step field holds passes, so it is read into this local and
  // yStepValue_ keeps the real step.
  double passes = passes_;
  const Field fields[6] = {{x_, &xValue_},         {y_, &yValue_},
                           {angle_, &angleValue_}, {xStep_, &xStepValue_},
                           {yStep_, mode_ == kEngrave ? &passes : &yStepValue_},
                           {angleStep_, &angleStepValue_}};
  double read[6];
  for (int i = 0; i < 6; ++i) {
    const auto v = TypedNumber(fields[i].edit->text());
    if (!v) {
      AfxMessageBox(CString::FromUtf8(AppText(kStrEnterNumber)), MB_OK | MB_ICONEXCLAMATION);
      fields[i].edit->setFocus();
      return false;
    }
    read[i] = *v;
  }
  // Both ends are accepted: 360 and -360 pass, 360.5 is refused.
  if (read[2] < -360.0 || read[2] > 360.0) {
    AfxMessageBox(CString::FromUtf8(EnterNumberBetween("-360", "360")), MB_OK | MB_ICONEXCLAMATION);
    angle_->setFocus();
    return false;
  }
  for (int i = 0; i < 6; ++i) *fields[i].value = read[i];
  // The fraction is dropped and one pass is the minimum: 2.7 gives 2, and 0 gives 1.
  if (mode_ == kEngrave) passes_ = std::max(1, static_cast<int>(passes));
  return true;
}

// Changes the numbers in the panel, not the drawing. Reading the fields first makes a value just
// typed the starting point of the step.
void STransformDlg::OnSpin(int row, bool up) {
  if (!ReadFields()) return;
  const double sign = up ? 1.0 : -1.0;
  if (row == 2) {
    angleValue_ += sign * angleStepValue_;
    // Brings a result past a full turn back by one turn: 358 plus 5 gives 363, then 3. Exactly 360
    // or -360 stays, as ReadFields accepts it.
    if (angleValue_ < -360.0) angleValue_ += 360.0;
    if (angleValue_ > 360.0) angleValue_ -= 360.0;
  } else if (row == 1) {
    // In the engraving mode this moves the depth by the kept y step, not by the number of passes
    // shown in the step field.
    yValue_ += sign * yStepValue_;
  } else {
    xValue_ += sign * xStepValue_;
  }
  ShowValues();
}

// Makes n the reference point and shows its coordinates, or zeros for the mirror, which takes no
// numbers. The angle returns to the last one applied in this mode. With nothing selected the
// controls stay disabled until the next refresh.
void STransformDlg::OnReference(int n) {
  SView* v = View();
  if (v == nullptr) return;
  reference_ = 0;
  xValue_ = v->ToDisplayUnit(box_.width);
  yValue_ = v->ToDisplayUnit(box_.height);
  angleValue_ = 0;
  if (mode_ == kItalic) angleValue_ = lastItalic_;
  if (mode_ == kRotation) angleValue_ = lastRotation_;
  DisableAll();
  reference_ = n;
  box_ = Bounds();
  if (box_.any) {
    if (mode_ == kMirror) {
      xValue_ = yValue_ = 0;
    } else {
      xValue_ = Rounded(v->ToDisplayUnit(box_.points[n].x));
      yValue_ = Rounded(v->ToDisplayUnit(box_.points[n].y));
    }
    ApplyModeLook();
  }
  ShowValues();
}

// Applies the current mode to the selection, or to a duplicate of it when copy_ is set. The order
// matters: bounds first, then the fields, then the change, then fresh values and a redraw.
void STransformDlg::OnApply() {
  SDoc* doc = Doc();
  SView* v = View();
  if (doc == nullptr || v == nullptr) return;
  // The change is made to the drawing as the user drew it.
  v->BeforePanelChange();
  // Must come before ReadFields. In the engraving mode Bounds overwrites passes_ with the
  // elements' own value, and ReadFields then replaces it with the typed one; the other way round
  // the typed passes would be lost.
  box_ = Bounds();
  const CRect old = doc->GetSelectionBounds(false, 0, true);
  // A refused value stops here: nothing is applied with half-read fields.
  if (!ReadFields()) return;
  // Placed after ReadFields because its early return would skip RebuildTracker and leave the
  // selection without its tracker.
  v->RemoveTracker();
  const bool copy = copy_ && mode_ >= kPosition && mode_ <= kMirror;
  // When copying, the undo label goes to DuplicateSelection, and the transform that follows is
  // called with its own undo off.
  const int undo = copy ? 0 : 1;
  // Called inside the checks of each mode, so that a value that leads to no change does not leave
  // a stray duplicate behind.
  auto duplicate = [&] {
    if (copy) doc->DuplicateSelection(UndoLabelOf(mode_));
  };
  switch (mode_) {
    case kPosition: {
      duplicate();
      const int x = static_cast<int>(v->FromDisplayUnit(xValue_));
      const int y = static_cast<int>(v->FromDisplayUnit(yValue_));
      // The selection moves from this point to the typed one. Without a reference point the origin
      // takes its place, so the typed numbers act as a shift.
      const CPoint from = reference_ >= 1 && reference_ <= 9 ? box_.points[reference_] : CPoint(0, 0);
      doc->MoveSelection(from.x, from.y, x, y, undo != 0);
      break;
    }
    case kWidth:
      // The test on the box keeps the division from dividing by zero. There is one factor for the
      // whole selection: a box 200 wide with 300 typed scales by 1.5. The height mode works alike.
      if (xValue_ > 0 && box_.width > 0) {
        duplicate();
        doc->ScaleSelection(v->FromDisplayUnit(xValue_) / box_.width, undo);
      }
      break;
    case kHeight:
      if (yValue_ > 0 && box_.height > 0) {
        duplicate();
        doc->ScaleSelection(v->FromDisplayUnit(yValue_) / box_.height, undo);
      }
      break;
    case kCondense:
      if (xValue_ > 0 && yValue_ > 0 && box_.width > 0 && box_.height > 0) {
        duplicate();
        // Width and height get separate factors, with the bottom left corner held: a box of 200 by
        // 100 with 300 by 50 typed gives 1.5 and 0.5.
        const double a = v->FromDisplayUnit(xValue_), b = v->FromDisplayUnit(yValue_);
        doc->ScaleSelectionToRect(box_.left, box_.bottom, box_.left + static_cast<int>(a),
                                  box_.bottom + static_cast<int>(b), a / box_.width, b / box_.height, undo);
      }
      break;
    case kItalic:
      if (angleValue_ != 0) {
        // The limit is written back, so 60 is applied, remembered and shown as 45.
        angleValue_ = std::clamp(angleValue_, -45.0, 45.0);
        duplicate();
        doc->SkewSelection(box_.left, box_.bottom, angleValue_ * M_PI / 180.0, undo);
        lastItalic_ = angleValue_;
      }
      break;
    case kRotation:
      // ReadFields has already refused anything beyond a full turn, so what arrives here is
      // exactly 360 or -360. It is shown as 0 and nothing is rotated or duplicated.
      if (angleValue_ >= 360.0 || angleValue_ <= -360.0) {
        angleValue_ = 0;
      } else {
        duplicate();
        doc->RotateSelection(static_cast<int>(v->FromDisplayUnit(xValue_)),
                             static_cast<int>(v->FromDisplayUnit(yValue_)), angleValue_ * M_PI / 180.0, undo);
        lastRotation_ = angleValue_;
      }
      break;
    case kMirror:
      if (reference_ == 2 || reference_ == 4 || reference_ == 6 || reference_ == 8) {
        duplicate();
        if (copy) {
          // A mirrored copy is first placed against the chosen side of the original. The target is
          // the copy's bottom left corner, so above and to the right one edge is enough, while
          // below and to the left a whole height or width is subtracted: bottom 100 and top 300
          // give 2 * 100 - 300 = -100, and the copy spans -100 to 100.
          int tx = box_.left, ty = box_.bottom;
          if (reference_ == 2) ty = box_.top;
          if (reference_ == 4) tx = box_.right;
          if (reference_ == 6) ty = 2 * box_.bottom - box_.top;
          if (reference_ == 8) tx = 2 * box_.left - box_.right;
          doc->MoveSelectionTo(v, tx, ty, false);
        }
        doc->MirrorSelection(reference_, undo);
      }
      break;
    case kEngrave:
      // The depth and passes are a change of the drawing like any other:
      // one undo step, never a copy.
      if (yValue_ > 0) {
        bool first = true;
        for (SElem* e : doc->m_elements) {
          if (!LiveSelected(e)) continue;
          // Each element is saved before its depth changes, so that undo finds the old value.
          // first is true for the first selected element alone, which keeps the whole loop in one
          // step.
          doc->SaveElementForUndo(e, false, IDS_UNDO_TRANSFORM, first);
          first = false;
          e->SetEngraveDepth({yValue_, passes_});
          doc->SetModified(TRUE);
        }
      }
      break;
    default: break;
  }
  // The fields then show what the drawing holds after the change, which can differ from what was
  // typed.
  if (mode_ >= kPosition && mode_ <= kEngrave) UpdateValues();
  v->RebuildTracker();
  CRect now = doc->GetSelectionBounds(false, 0, true);
  // The area to repaint covers the selection before and after: a move from 0..100 to 300..400
  // repaints 0..400. Without the old part, traces would stay where the elements were.
  CRect area = old;
  area.left = std::min(old.left, now.left);
  area.top = std::min(old.top, now.top);
  area.right = std::max(old.right, now.right);
  area.bottom = std::max(old.bottom, now.bottom);
  doc->InvalidateDocRect(v, area.left, area.top, area.right, area.bottom);
  if (view_) view_->RedrawAll();
  ShowValues();
  // A copy request counts for one application; the next Apply acts on the elements themselves.
  copy_ = false;
}

void STransformDlg::OnUndo() {
  if (Doc() == nullptr) return;
  // The Edit menu's Undo itself, as the menu offers it now: a gesture under
  // way ends first, an edit that holds the history (the envelope) keeps it,
  // a tool previewing over its sources gives them back, and the step undone
  // leaves the drawing unsaved work.
  CommandRouter& router = Router();
  if (router.Update(cmd::kEditUndo).enabled) router.Execute(cmd::kEditUndo);
  // The undone step can change the size, position or depth of what is selected, so the panel
  // measures again.
  RefreshFromSelection();
  if (view_) view_->RedrawAll();
}

// Writes once: reject and the destructor both come here, and the second call returns at once. The
// factor is the inverse of the division in Open, so a step of 0.5 is stored as 5000.
void STransformDlg::SaveSteps() {
  if (stepsSaved_ || !initialised_) return;
  stepsSaved_ = true;
  ProfileStore& p = ProgramProfile();
  p.WriteInt("Preference", "DiffHauteur", TypedInWholeParts(yStepValue_, 10000.0));
  p.WriteInt("Preference", "DiffLargeur", TypedInWholeParts(xStepValue_, 10000.0));
  p.WriteInt("Preference", "DiffAngle", TypedInWholeParts(angleStepValue_, 10000.0));
}

void STransformDlg::reject() {
  // The steps as they stand; a step field holding no number keeps its value.
  for (auto [edit, value] : {std::pair{xStep_, &xStepValue_}, std::pair{angleStep_, &angleStepValue_}})
    if (const auto v = TypedNumber(edit->text())) *value = *v;
  // In the engraving mode this field holds the passes, and reading it would store, say, 3 passes
  // as a y step of 3.
  if (mode_ != kEngrave)
    if (const auto v = TypedNumber(yStep_->text())) yStepValue_ = *v;
  SaveSteps();
  // When a callback was given, closing is left to it and the dialog's own reject is not run.
  if (closePanel_)
    closePanel_();
  else
    FramedDialog::reject();
}

void STransformDlg::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps Qt from closing the widget itself, so the window's close button takes
  // the same path as reject and the steps are saved.
  e->ignore();
  reject();
}

}  // namespace pavrino::app
