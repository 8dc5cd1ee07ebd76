#include "app/effects/rotation3d_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>
#include <numbers>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/shell/main_frame.h"
#include "app/effects/drawing_watch.h"
#include "app/effects/property_sheet.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "tools/effects/tool_rotation3d.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr CommandId kRotation3d = 33343;
constexpr unsigned kStrCaption = 2960;
constexpr unsigned kTipApply = 2034, kTipActivate = 2033, kTipX = 2035, kTipY = 2038, kTipZ = 2046,
                   kTipEye = 2047;
constexpr unsigned kStrActivate = 2960001, kStrX = 2960002, kStrY = 2960003, kStrZ = 2960004;
constexpr unsigned kStrLeftAsIs = 93400;

// A drawing closed during the preview takes its hidden sources with it,
// however the rotation started.
void WatchClosing(CChildFrame* child, const SDoc* doc) {
  WhenDrawingCloses(child, "rotationToolWatches", [doc] { Rotation3dTool().ForgetDrawing(doc); });
}

// Makes the tool current on the view and starts a rotation of its selection.
void StartRotation(SViewWidget* w) {
  if (!w) return;
  WatchClosing(ChildFrameOf(w), w->View().GetDocument());
  SView& view = w->View();
  view.RemoveTracker();
  if (GetCurrentToolId() != kToolRotation3d) SetCurrentTool(&view, nullptr, kToolRotation3d, TRUE);
  Rotation3dTool().Start(&view);
  w->RedrawAll();
}

}  // namespace

CRotation3dPage::CRotation3dPage(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent), activeView_(std::move(activeView)) {
  setWindowTitle(QText(kStrCaption));
  auto* grid = new QGridLayout(this);
  const unsigned names[3] = {kStrX, kStrY, kStrZ};
  const unsigned tips[3] = {kTipX, kTipY, kTipZ};
  for (int i = 0; i < 3; ++i) {
    degrees_[i] = new QLineEdit("0", this);
    degrees_[i]->setReadOnly(true);
    degrees_[i]->setMaximumWidth(48);
    sliders_[i] = new QSlider(Qt::Horizontal, this);
    sliders_[i]->setRange(0, 360);
    sliders_[i]->setToolTip(QText(tips[i]));
    sliders_[i]->setAccessibleName(QText(names[i]));
    // The axis each slider turns about, beside it.
    labels_[i] = new QLabel(QText(names[i]), this);
    labels_[i]->setBuddy(sliders_[i]);
    grid->addWidget(labels_[i], i, 0);
    grid->addWidget(degrees_[i], i, 1);
    grid->addWidget(sliders_[i], i, 2);
    connect(sliders_[i], &QSlider::valueChanged, this, [this, i](int p) { OnAngle(i, p); });
  }
  sliders_[3] = new QSlider(Qt::Vertical, this);
  sliders_[3]->setRange(1, 100);
  sliders_[3]->setValue(50);
  sliders_[3]->setToolTip(QText(kTipEye));
  grid->addWidget(sliders_[3], 0, 3, 3, 1);
  connect(sliders_[3], &QSlider::valueChanged, this, [this](int p) { OnDistance(p); });
  ok_ = new QPushButton("OK", this);
  ok_->setToolTip(QText(kTipApply));
  activate_ = new QPushButton(QText(kStrActivate), this);
  activate_->setToolTip(QText(kTipActivate));
  grid->addWidget(activate_, 3, 0, 1, 2);
  grid->addWidget(ok_, 3, 2, 1, 2, Qt::AlignRight);
  note_ = new QLabel(QText(kStrLeftAsIs), this);
  note_->setObjectName("leftAsIsNote");
  note_->setWordWrap(true);
  note_->setMaximumWidth(260);
  note_->hide();
  grid->addWidget(note_, 4, 0, 1, 4);
  eyeDistance = Rotation3dTool().m_distance;
  connect(ok_, &QPushButton::clicked, this, [this] {
    SViewWidget* w = activeView_ ? activeView_() : nullptr;
    if (!w) return;
    Rotation3dTool().Apply(&w->View());
    w->RedrawAll();
    // The next rotation starts flat, from what OK left: so do the sliders.
    ShowRest();
  });
  connect(activate_, &QPushButton::clicked, this, [this] {
    StartRotation(activeView_ ? activeView_() : nullptr);
    // The new rotation starts flat, the eye at the width of what it turns:
    // so do the sliders.
    ShowRest();
    eyeDistance = Rotation3dTool().m_distance;
    ShowWhatIsLeft();
  });
}

CRotation3dPage::~CRotation3dPage() { EndPreview(); }

// A slider moved while nothing is being turned starts the rotation of the
// selection as the view starts it: the tool becomes current and shows what
// it turns.
void CRotation3dPage::StartIfIdle(SViewWidget* w) {
  if (!w || Rotation3dTool().Previewing()) return;
  StartRotation(w);
  eyeDistance = Rotation3dTool().m_distance;
  ShowWhatIsLeft();
}

void CRotation3dPage::ShowWhatIsLeft() { note_->setVisible(Rotation3dTool().m_leftAsIs > 0); }

void CRotation3dPage::OnAngle(int axis, int position) {
  const double a = position * std::numbers::pi / 180.0;
  if (a == angle[axis]) return;
  angle[axis] = a;
  degrees_[axis]->setText(QString::number(position));
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  if (!w) return;
  ended_ = false;
  StartIfIdle(w);
  Rotation3dTool().SetAngles(&w->View(), angle[0], angle[1], angle[2]);
  w->RedrawAll();  // the outline is drawn over the view with the new angles
}

void CRotation3dPage::OnDistance(int position) {
  SToolRotation3d& tool = Rotation3dTool();
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  // The distance is measured on the width of what is turned: the rotation
  // starts first when nothing is being turned, rather than measure what was
  // turned last time (or nothing at all).
  StartIfIdle(w);
  const double e = -static_cast<double>(tool.m_bounds.right - tool.m_bounds.left);
  eyeDistance = position <= 50 ? e - std::fabs((50 - position) * e / 100) : e + std::fabs((position - 50) * e / 100);
  if (!w) return;
  ended_ = false;
  tool.SetEyeDistance(&w->View(), static_cast<int>(std::trunc(eyeDistance)));
  w->RedrawAll();
}

void CRotation3dPage::OnKillActive() { ShowRest(); }

void CRotation3dPage::ShowRest() {
  for (int i = 0; i < 3; ++i) {
    angle[i] = 0;
    degrees_[i]->setText("0");
  }
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker quiet(sliders_[i]);
    sliders_[i]->setValue(i == 3 ? 50 : 0);
  }
}

void CRotation3dPage::EndPreview() {
  if (ended_) return;
  ended_ = true;
  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  Rotation3dTool().EndPreview(w ? &w->View() : nullptr);
  if (w && GetCurrentToolId() == kToolRotation3d) SetCurrentTool(&w->View(), nullptr, kToolSel, TRUE);
  if (w) w->RedrawAll();
}

void CRotation3dPage::reject() {
  EndPreview();
  if (window() != this) {
    window()->close();  // a tab of the effect sheet: the sheet closes
    return;
  }
  FramedDialog::reject();
}

void EndRotationPreviewOf(CChildFrame* child) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  if (!w || !Rotation3dTool().Hides(w->View().GetDocument())) return;
  if (GetCurrentToolId() == kToolRotation3d)
    SetCurrentTool(&w->View(), nullptr, kToolSel, TRUE);
  else
    Rotation3dTool().EndPreview(&w->View());
  w->RedrawAll();
}

void DeclareRotation3dCommands() {
  Rotation3dTool();
  Router().Declare(kRotation3d);
}

void InstallRotation3dCommands(CChildFrame* child) {
  child->OnCommand(kRotation3d, [child] {
    CMainFrame* frame = child->MainFrame();
    SViewWidget* w = child->DrawingView();
    if (!frame || !w) return;
    StartRotation(w);
    if (CMyPropertySheet* sheet = ShowPropertySheet(frame, CMyPropertySheet::kRotationPage)) {
      sheet->Rotation()->eyeDistance = Rotation3dTool().m_distance;
      sheet->Rotation()->ShowWhatIsLeft();
    }
  });
  child->OnUpdate(kRotation3d, [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    SDoc* doc = w ? w->View().GetDocument() : nullptr;
    ui.Enable(doc && doc->HasSelection());
    ui.SetCheck(GetCurrentToolId() == kToolRotation3d);
  });
}

}  // namespace pavrino::app
