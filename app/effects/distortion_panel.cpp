/*
 * Turns clicks on radio buttons and presets into settings of the shared distortion tool, then
 * redraws the drawing. The public values (pointCount, box, kind, work) mirror the tool's flags,
 * and PushValues copies them to the radios with a flag raised so that nothing is sent back. A
 * reset disarms the radios, and the next radio click is spent on arming them again. Apply, Cancel
 * and Escape only call the tool; the panel does not close itself. The preset pictures come from a
 * separate local tool, so drawing them leaves the running edit alone.
 */
#include "app/effects/distortion_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Radio groups: point count, box, kind, work; each with its two controls.
constexpr int kGroupControls[4][2] = {{3260, 3261}, {3256, 3257}, {3254, 3253}, {3258, 3259}};
// Row g of this table and of kGroupControls describe the same group; PushValues lists its values
// in that order too, so the three must change together.
constexpr unsigned kGroupTitles[4] = {3508, 3255, 3252, 3579};
constexpr unsigned kCancelText = 2128002;  // the panel's "Annuler"

}  // namespace

// Works on an envelope of its own with no view, in the same order as OnPresetChanging: edge kind
// and point count first, then the preset's offsets.
QPixmap CDistortionDlg::PresetPicture(int index, int size) {
  // A rest box over a rectangle bent by the preset, traced along its border.
  constexpr int kW = 6000, kH = 4000;
  SToolDistortion envelope;
  envelope.LayStartBoxes(0, 0, kW, kH);
  envelope.LayRoundedGrid(envelope.m_boxes[0]);
  DistortionOffsets record;
  const auto [curved, points] = LoadPresetOffsets(index, &record);
  envelope.m_curvedEdges = curved;
  if (points == 8) envelope.SetEightPoints(1);
  envelope.ApplyPreset(nullptr, record);
  // Each side stops one step short of its far corner, which the next side starts with, so no
  // corner comes twice: 4 x 24 = 96 points. On the first side, i = 6 gives x = 6000 * 6 / 24 =
  // 1500.
  std::vector<CPoint> border;
  constexpr int kSteps = 24;
  for (int i = 0; i < kSteps; ++i) border.emplace_back(kW * i / kSteps, 0);
  for (int i = 0; i < kSteps; ++i) border.emplace_back(kW, kH * i / kSteps);
  for (int i = 0; i < kSteps; ++i) border.emplace_back(kW - kW * i / kSteps, kH);
  for (int i = 0; i < kSteps; ++i) border.emplace_back(0, kH - kH * i / kSteps);
  std::vector<QPointF> warped;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const CPoint& p : border) {
    CPoint w;
    envelope.WarpPoint(envelope.FindBox(p.x, p.y), p.x, p.y, &w);
    warped.emplace_back(w.x, w.y);
    minX = std::min<double>(minX, w.x), maxX = std::max<double>(maxX, w.x);
    minY = std::min<double>(minY, w.y), maxY = std::max<double>(maxY, w.y);
  }
  // The floor of 1.0 keeps the division below finite if all the points fall together. An unbent
  // 6000 x 4000 border in a 24 pixel picture gets scale 20 / 6000, so it is 20 pixels wide and
  // about 13.3 high.
  const double span = std::max({maxX - minX, maxY - minY, 1.0});
  const double scale = (size - 4) / span;
  // Half of the room left over on each axis, which centres the shape; the larger side keeps a
  // margin of 2 pixels at both ends.
  const double ox = (size - (maxX - minX) * scale) / 2, oy = (size - (maxY - minY) * scale) / 2;
  QPainterPath outline;
  for (size_t i = 0; i < warped.size(); ++i) {
    // Larger document y is up: flip for the screen.
    const QPointF q(ox + (warped[i].x() - minX) * scale, size - oy - (warped[i].y() - minY) * scale);
    if (i == 0)
      outline.moveTo(q);
    else
      outline.lineTo(q);
  }
  outline.closeSubpath();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x26, 0x35, 0x44), 1.5));
  painter.setBrush(QColor(0xe8, 0x66, 0x1c));
  painter.drawPath(outline);
  return pixmap;
}

// A null view is accepted: the panel is built all the same, and Apply and Repaint then do nothing.
CDistortionDlg::CDistortionDlg(SViewWidget* view, QWidget* parent)
    : FramedDialog(parent, 8, 3), widget_(view), view_(view ? &view->View() : nullptr) {
  setObjectName("CDistortionDlg");
  setWindowTitle(QText(2128));
  setModal(false);
  auto* grid = new QGridLayout(this);
  presets_ = new QListWidget(this);
  presets_->setObjectName("list3251");
  presets_->setViewMode(QListView::IconMode);
  presets_->setSelectionMode(QAbstractItemView::SingleSelection);
  presets_->setIconSize(QSize(24, 24));
  presets_->setMovement(QListView::Static);
  presets_->setResizeMode(QListView::Adjust);
  for (int k = 0; k < kDistortionPresetCount; ++k) {
    auto* item = new QListWidgetItem(QIcon(PresetPicture(k, 24)), QString(), presets_);
    item->setData(Qt::UserRole, k);
  }
  presets_->setMinimumHeight(110);
  grid->addWidget(presets_, 0, 0, 1, 2);
  for (int g = 0; g < 4; ++g) {
    auto* box = new QGroupBox(QText(kGroupTitles[g]), this);
    auto* row = new QGridLayout(box);
    groups_[g] = new QButtonGroup(this);
    for (int k = 0; k < 2; ++k) {
      // The resource text spells a line break as a backslash followed by n; it becomes a real one
      // here.
      auto* b = new QRadioButton(QText(kGroupControls[g][k]).replace("\\n", "\n"), box);
      b->setObjectName(QString("radio%1").arg(kGroupControls[g][k]));
      // The button's id in its group is the value it stands for, which lets PushValues find it
      // from pointCount, box, kind or work.
      groups_[g]->addButton(b, k);
      row->addWidget(b, 0, k);
    }
    // In the panel's order: kind, box, work, point count.
    static constexpr int kRow[4] = {4, 2, 1, 3};
    grid->addWidget(box, kRow[g], 0, 1, 2);
  }
  cancel_ = new QPushButton(QText(kCancelText), this);
  cancel_->setObjectName("button2");
  apply_ = new QPushButton(QText(33000), this);
  apply_->setObjectName("button33000");
  apply_->setDefault(true);
  grid->addWidget(cancel_, 5, 0);
  grid->addWidget(apply_, 5, 1);

  // The panel shows the tool's rest choices, then arms itself.
  box = 1, kind = 0, currentPreset = -1, work = 1, pointCount = 0;
  PushValues();
  // Armed from the start, unlike after ResetPanel: the first radio click of a new panel takes
  // effect.
  armed_ = 1;

  auto tool = [] { return &DistortionTool(); };
  connect(apply_, &QPushButton::clicked, this, [this, tool] {
    if (view_ == nullptr) return;
    auto dc = view_->CreateClientDC();
    view_->OnPrepareDC(dc.get());
    tool()->Apply(view_, dc.get());
    if (widget_) widget_->RedrawAll();
    // The panel is on its way out: touch nothing of it after this.
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  // Common wrapper of the radio handlers. It listens to clicked, which setChecked does not emit,
  // and the drawing is redrawn after the handler even when the tool already had that setting.
  auto on = [this](int control, std::function<void()> fn) {
    connect(Button(control), &QRadioButton::clicked, this, [this, fn] {
      if (pushing_) return;
      if (Disarmed()) return;
      fn();
      Repaint();
    });
  };
  on(3257, [this, tool] {
    if (tool()->m_curvedEdges == 0) {
      tool()->m_curvedEdges = 1;
      box = 1;
    }
  });
  // Going back to straight edges changes the envelope's shape, so the selection is bent again;
  // choosing curved edges above only sets the flag.
  on(3256, [this, tool] {
    if (tool()->m_curvedEdges == 1) {
      tool()->m_curvedEdges = 0;
      tool()->StraightenEdges();
      tool()->ApplyToSelection(view_);
      box = 0;
    }
  });
  // Whether lines become curves decides what the envelope is applied to, so both work radios have
  // the tool rebuild its sources rather than just reapply the envelope.
  on(3258, [this, tool] {
    if (tool()->m_linesToCurves != 0) {
      tool()->m_linesToCurves = 0;
      tool()->RebuildSources(view_);
      work = 0;
    }
  });
  on(3259, [this, tool] {
    if (tool()->m_linesToCurves != 1) {
      tool()->m_linesToCurves = 1;
      tool()->RebuildSources(view_);
      work = 1;
    }
  });
  on(3260, [this, tool] {
    if (tool()->m_eightPoints == 1) {
      tool()->SetEightPoints(0);
      tool()->ApplyToSelection(view_);
    }
    pointCount = 0;
  });
  on(3261, [this, tool] {
    if (tool()->m_eightPoints == 0) {
      tool()->SetEightPoints(1);
      tool()->ApplyToSelection(view_);
    }
    pointCount = 1;
  });
  on(3253, [this, tool] {
    tool()->m_shapes = 1;
    kind = 1;
  });
  // Leaving the shapes mode also resets the tool's free-hand state, while entering it only raises
  // the flag.
  on(3254, [this, tool] {
    tool()->m_shapes = 0;
    kind = 0;
    tool()->ResetFreeHand(view_);
  });
  // The signal also comes when the current row is changed by code, with -1 for no row; that value
  // must not reach the preset loader.
  connect(presets_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) OnPresetChanging(row);
  });
}

// Gives null for an id outside kGroupControls. The constructor connects to the result directly, so
// an id handed to its wrapper must be in the table.
QRadioButton* CDistortionDlg::Button(int controlId) const {
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 2; ++k)
      if (kGroupControls[g][k] == controlId) return static_cast<QRadioButton*>(groups_[g]->button(k));
  return nullptr;
}

// Changes only the view handed to the tool; redraws still go to the widget given at construction.
void CDistortionDlg::SetView(SView* view) { view_ = view; }

// The test has a side effect, since it arms the panel, so it must run just once per click.
bool CDistortionDlg::Disarmed() {
  // After a reset the first click only arms the panel again.
  if (armed_) return false;
  armed_ = 1;
  return true;
}

void CDistortionDlg::PushValues() {
  pushing_ = true;
  const int values[4] = {pointCount, box, kind, work};
  for (int g = 0; g < 4; ++g)
    if (QAbstractButton* b = groups_[g]->button(values[g])) b->setChecked(true);
  pushing_ = false;
}

// With currentPreset back at -1, the preset used last counts as new and can be applied again. The
// list's signals are blocked to the end of the function, so clearing it does not call
// OnPresetChanging.
void CDistortionDlg::ResetPanel() {
  box = 1, kind = 0, currentPreset = -1, pointCount = 0, work = 1;
  armed_ = 0;
  PushValues();
  const QSignalBlocker block(presets_);
  presets_->clearSelection();
  presets_->setCurrentRow(-1);
}

void CDistortionDlg::Repaint() {
  if (widget_) widget_->RedrawAll();
}

// Loads a preset into the tool, then brings the radios into line with what it asks for. A preset
// that is already current is not applied again.
void CDistortionDlg::OnPresetChanging(int item) {
  kind = 1;
  if (item != currentPreset) {
    SToolDistortion& tool = DistortionTool();
    currentPreset = item;
    const auto [curved, points] = LoadPresetOffsets(item, &offsets_);
    tool.m_curvedEdges = curved ? 1 : 0;
    box = curved ? 1 : 0;
    if (points == 4) {
      tool.SetEightPoints(0);
      pointCount = 0;
    } else {
      // A count other than 4 is taken as eight anchors.
      tool.SetEightPoints(1);
      pointCount = 1;
    }
    tool.ApplyPreset(view_, offsets_);
    tool.m_shapes = 1;
    kind = 1;
    PushValues();
    Repaint();
  }
}

// The pointer is cleared only if it is still this panel, so a panel that has since taken its place
// stays linked.
CDistortionDlg::~CDistortionDlg() {
  // Gone with the program window in the middle of an edit: the tool forgets
  // it, and the next edit opens a panel of its own.
  SToolDistortion& tool = DistortionTool();
  if (tool.m_panel == this) tool.m_panel = nullptr;
}

// The base class's reject is not called, since closing is left to the tool.
void CDistortionDlg::reject() {
  // "Annuler", Escape and the close box end the edit; the tool has the panel
  // closed once this event is handled.
  SView* view = view_;
  DistortionTool().EndEdit(view);
  if (widget_) widget_->RedrawAll();
}

}  // namespace pavrino::app
