/*
 * Turns edits in two spin boxes into width and gap changes on the text held by the shared spacing
 * tool, then writes the tool's resulting values back into the boxes. An edit arrives as
 * valueChanged and reaches ApplyWidth or ApplyGap directly when an arrow caused it, or through a
 * single-shot timer when it was typed. Both save the text for undo before changing it and end in
 * ShowValues, which sets the baselines that the next edit is compared with. The open panel is
 * found through one guarded pointer, which the tool's callbacks use to refresh or close it.
 */
#include "app/text/spacing_panel.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "tools/effects/tool_espacement.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/window_fit.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrCaption = 2318;
constexpr unsigned kStrLetters = 2318001;
constexpr unsigned kStrLineGap = 2318002;
constexpr unsigned kStrAddPoint = 2638;  // the spacing tool's undo label
constexpr double kMaxInches = 10000000.0;  // the widest width the panel takes
constexpr int kTypedDecimals = 6;  // what a typed value keeps, whatever is shown

// QPointer turns null when the widget is destroyed, so a panel deleted by its parent leaves no
// dangling pointer here.
QPointer<CVisualTextSpacing>& Panel() {
  static QPointer<CVisualTextSpacing> panel;
  return panel;
}

}  // namespace

void SpacingSpin::stepBy(int steps) {
  // setValue emits valueChanged before it returns, so the flag must be up during the change for
  // the panel's handlers to see an arrow step.
  stepping = true;
  // With a floor of 0 and a step of 1, one step down from 0.4 would give -0.6, so the value lands
  // on 0 instead.
  if (value() + steps * singleStep() < floor) {
    if (value() > floor) setValue(floor);
  } else {
    QDoubleSpinBox::stepBy(steps);
  }
  stepping = false;
}

QAbstractSpinBox::StepEnabled SpacingSpin::stepEnabled() const {
  StepEnabled e = QDoubleSpinBox::stepEnabled();
  if (value() <= floor) e &= ~StepDownEnabled;
  return e;
}

void SpacingSpin::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !hasAcceptableInput() && onNoNumber) {
    event->accept();
    onNoNumber();
    return;
  }
  // Qt's spin box leaves a valid Enter ignored, so the key travels up to the panel, whose
  // keyPressEvent applies the waiting edit.
  QDoubleSpinBox::keyPressEvent(event);
}

QString SpacingSpin::textFromValue(double value) const {
  QString text = locale().toString(value, 'f', shownDecimals);
  if (!isGroupSeparatorShown()) text.remove(locale().groupSeparator());
  return text;
}

CVisualTextSpacing::CVisualTextSpacing(SView* view, QWidget* parent) : QWidget(parent, Qt::Tool), view_(view) {
  setWindowTitle(QText(kStrCaption));
  const int decimals = std::clamp(GetViewSettings().precision, 0, kTypedDecimals);
  auto makeGroup = [&](unsigned title, SpacingSpin*& spin, double step, double low) {
    auto* group = new QGroupBox(QText(title), this);
    spin = new SpacingSpin(group);
    spin->shownDecimals = decimals;
    spin->setDecimals(kTypedDecimals);
    spin->setRange(low, kMaxInches);
    spin->setSingleStep(step);
    // Each keystroke that gives a new number must emit valueChanged, because that signal restarts
    // the typing pause.
    spin->setKeyboardTracking(true);
    auto* row = new QHBoxLayout(group);
    row->addWidget(spin);
    return group;
  };
  auto* layout = new QHBoxLayout(this);
  // A width below 0 may be typed: it is refused with the range's message.
  layout->addWidget(makeGroup(kStrLetters, width_, 1.0, -kMaxInches));
  // Only the width gets this floor; the gap keeps the default one, equal to its range's minimum,
  // so its arrows can go below 0.
  width_->floor = 0.0;
  layout->addWidget(makeGroup(kStrLineGap, gap_, 0.1, -kMaxInches));
  width_->onNoNumber = [this] {
    // A number typed just before the text became invalid may still be waiting; stopped here, it
    // cannot be applied while the message is up.
    widthTimer_.stop();
    Refuse(width_, AppText(kStrEnterNumber));
  };
  gap_->onNoNumber = [this] {
    gapTimer_.stop();
    Refuse(gap_, AppText(kStrEnterNumber));
  };
  widthTimer_.setSingleShot(true);
  gapTimer_.setSingleShot(true);
  widthTimer_.setInterval(2000);
  gapTimer_.setInterval(1000);
  connect(&widthTimer_, &QTimer::timeout, this, [this] { ApplyWidth(); });
  connect(&gapTimer_, &QTimer::timeout, this, [this] { ApplyGap(); });
  connect(width_, &QDoubleSpinBox::valueChanged, this, [this] { OnWidthChanged(); });
  connect(gap_, &QDoubleSpinBox::valueChanged, this, [this] { OnGapChanged(); });
  ShowValues();
}

CVisualTextSpacing::~CVisualTextSpacing() = default;

void CVisualTextSpacing::ShowValues() {
  SToolEspacement& tool = SpacingTool();
  // setValue emits valueChanged, and without this flag the handlers would take the tool's own
  // values for user edits.
  showing_ = true;
  width_->setValue(tool.m_width);
  gap_->setValue(tool.m_gap);
  gap_->setEnabled(tool.HasSingleLineSelected());
  showing_ = false;
  // The baseline is read back from the box, which rounds to six decimals: a tool width of
  // 2.12345678 becomes 2.123457. Comparing with the unrounded number would make an untouched field
  // look edited.
  oldWidth_ = width_->value();
  oldGap_ = gap_->value();
}

void CVisualTextSpacing::OnWidthChanged() {
  if (showing_) return;
  // A width typed after a gap drops the gap still waiting for its timer.
  gapTimer_.stop();
  if (width_->stepping) {
    widthTimer_.stop();
    ApplyWidth();
  } else {
    widthTimer_.start();
  }
}

void CVisualTextSpacing::OnGapChanged() {
  if (showing_) return;
  if (gap_->stepping) {
    gapTimer_.stop();
    ApplyGap();
  } else {
    gapTimer_.start();
  }
}

void CVisualTextSpacing::ApplyPending() {
  if (widthTimer_.isActive()) {
    widthTimer_.stop();
    ApplyWidth();
  }
  if (gapTimer_.isActive()) {
    gapTimer_.stop();
    ApplyGap();
  }
}

void CVisualTextSpacing::ApplyWidth() {
  SToolEspacement& tool = SpacingTool();
  SDoc* doc = view_ ? view_->GetDocument() : nullptr;
  const double value = width_->value();
  // An unchanged value stops here, so Enter or a late timer adds no empty undo step.
  if (!doc || !tool.Text() || value == oldWidth_) return;
  if (value < 0) {
    Refuse(width_, EnterNumberBetween("0", "10000000"));
    return;
  }
  // The text must be saved before the tool alters it, or undo would restore the new spacing.
  doc->SaveElementForUndo(tool.Text(), false, kStrAddPoint, true);
  tool.SetCharacterSpacing(view_, oldWidth_, value);
  doc->SetModifiedFlag(TRUE);
  Repaint();
  ShowValues();
}

void CVisualTextSpacing::ApplyGap() {
  SToolEspacement& tool = SpacingTool();
  SDoc* doc = view_ ? view_->GetDocument() : nullptr;
  const double value = gap_->value();
  if (!doc || !tool.Text() || value == oldGap_ || tool.LastSelectedLine() < 1) return;
  if (tool.LastSelectedLine() >= tool.m_lineCount) {
    // No line below the chosen one to move: nothing changes, no step; the
    // field shows the gap again.
    ShowValues();
    return;
  }
  doc->SaveElementForUndo(tool.Text(), false, kStrAddPoint, true);
  tool.SetLineSpacing(view_, oldGap_, value);
  doc->SetModifiedFlag(TRUE);
  Repaint();
  ShowValues();
}

void CVisualTextSpacing::Refuse(SpacingSpin* field, const std::string& text) {
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
  // Restoring the value comes before selecting, since it rewrites the text; the next key typed
  // then replaces the whole number.
  ShowValues();
  field->setFocus();
  field->selectAll();
}

void CVisualTextSpacing::Repaint() {
  if (view_) view_->InvalidateArea(nullptr, TRUE);
}

void CVisualTextSpacing::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ApplyPending();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CVisualTextSpacing::closeEvent(QCloseEvent* event) {
  // Closing the panel leaves the spacing tool, which lets the panel go.
  if (!leaving_ && view_ && GetCurrentToolId() == kToolEspacement) {
    // Set before the tool switch, which can call back into CloseSpacingPanel, so that a further
    // close event does not switch tools again.
    leaving_ = true;
    SetCurrentTool(view_, nullptr, kToolSel, TRUE);
  }
  QWidget::closeEvent(event);
}

CVisualTextSpacing* SpacingPanel() { return Panel().data(); }

void OpenSpacingPanel(SView* view, QWidget* parent) {
  CloseSpacingPanel();
  auto* panel = new CVisualTextSpacing(view, parent);
  Panel() = panel;
  // The callbacks capture no panel and look it up when called, so one that runs after closing
  // finds null and does nothing.
  SpacingTool().m_onDetach = [] { CloseSpacingPanel(); };
  SpacingTool().m_onValues = [] {
    if (CVisualTextSpacing* p = SpacingPanel()) p->ShowValues();
  };
  panel->show();
  // Over the drawing whose text it spaces, not at the screen's corner.
  PlaceAtTopRightOf(panel, parent);
  panel->activateWindow();
  panel->WidthEdit()->setFocus();
}

void CloseSpacingPanel() {
  CVisualTextSpacing* panel = Panel().data();
  // Cleared before hiding, so a nested call finds no panel and returns.
  Panel() = nullptr;
  if (!panel) return;
  panel->hide();
  // Deletion waits for the event loop because this can run inside the panel's own closeEvent,
  // which still uses the object afterwards.
  panel->deleteLater();
}

}  // namespace pavrino::app
