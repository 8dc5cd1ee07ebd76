#include "app/shell/prompt_parts.h"
#include "app/effects/shadow_page.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "app/effects/drawing_watch.h"
#include "app/effects/property_sheet.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "view/view_widget.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

constexpr CommandId kShadowCommand = 33099;
constexpr unsigned kStrCaption = 2956, kStrKindLabel = 2956001, kStrOrientation = 2956002, kStrApply = 33000,
                   kStrActivate = 2960001;
// The shadow types, in the order of the tool's type index: none, drop, drop
// with background.
constexpr unsigned kStrKinds[] = {2956003, 2956004, 2956005};
constexpr unsigned kTipApply = 2855, kTipAngle = 2852, kTipDistance = 2853, kTipSwatch = 2847, kTipX = 2849,
                   kTipY = 2850, kTipDial = 2851, kTipKind = 2854, kTipOrientation = 2875, kTipActivate = 2980;
constexpr unsigned kStrNothingSelected = 2448, kStrNoShadowSource = 93410;
constexpr int kDelayMs = 2000;

void Round(double& v) { SCalcul::RoundDecimals(&v, DisplayDecimals); }

// A frame painted by its owner.
class PaintBox : public QWidget {
 public:
  PaintBox(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p, rect());
  }

 private:
  std::function<void(QPainter&, const QRect&)> paint_;
};

void StartShadow(SViewWidget* w);

// A drawing closed with a shadow on it takes the shadow with it, however the
// shadow started.
void WatchClosing(CChildFrame* child, SView* view) {
  WhenDrawingCloses(child, "shadowToolWatches", [view] {
    if (ShadowTool().m_view == view) ShadowTool().Clear();
  });
}

// The shadow tool reaches its page, the active drawing and the progress
// window of its welds through the main window: linked whenever a shadow
// starts, from the menu as from the tab's "Activer".
void LinkShadowTool(CMainFrame* frame) {
  if (!frame) return;
  QPointer<CMainFrame> frameGuard(frame);
  SToolShadow& tool = ShadowTool();
  tool.pageProvider = [frameGuard]() -> ShadowPageLink* {
    CMyPropertySheet* sheet = PropertySheet(frameGuard.data());
    return sheet ? sheet->Shadow() : nullptr;
  };
  tool.startOnActiveView = [frameGuard] {
    if (!frameGuard) return;
    if (CChildFrame* c = frameGuard->ActiveChild()) StartShadow(c->DrawingView());
  };
  tool.progressFactory = [frameGuard]() -> std::unique_ptr<OperationProgress> {
    return std::make_unique<QtOperationProgress>(frameGuard.data());
  };
}

// Makes the shadow tool current on the view and builds the shadow of its
// selection (view message 0x41F).
void StartShadow(SViewWidget* w) {
  if (!w) return;
  CChildFrame* child = ChildFrameOf(w);
  LinkShadowTool(child ? child->MainFrame() : nullptr);
  WatchClosing(child, &w->View());
  SView& view = w->View();
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  SetCurrentTool(&view, dc.get(), kToolShadow, TRUE);
  view.OnPrepareDC(dc.get());
  ShadowTool().BuildShadow(&view, dc.get(), 1);
  w->RedrawAll();
}

}  // namespace

CMyPropertyOmbrage::ColourPrompt& CMyPropertyOmbrage::Prompt() {
  static ColourPrompt prompt = [](COLORREF& c) {
    const QColor q = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), nullptr);
    if (!q.isValid()) return false;
    c = RGB(q.red(), q.green(), q.blue());
    return true;
  };
  return prompt;
}

CMyPropertyOmbrage::CMyPropertyOmbrage(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent), activeView_(std::move(activeView)) {
  setObjectName("CMyPropertyOmbrage");
  setWindowTitle(QText(kStrCaption));
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto edit = [this](const char* name, unsigned tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setToolTip(QText(tip));
    e->setMaximumWidth(80);
    return e;
  };
  angleEdit_ = edit("edit3155", kTipAngle);
  distanceEdit_ = edit("edit3770", kTipDistance);
  xEdit_ = edit("edit3888", kTipX);
  yEdit_ = edit("edit3889", kTipY);
  dial_ = new PaintBox(
      [this](QPainter& p, const QRect& r) {
        QLinearGradient ramp(r.topLeft(), r.bottomLeft());
        for (int k = 0; k < 256; ++k) {
          const int g = 192 + (255 - 192) * k / 255;
          ramp.setColorAt(k / 255.0, QColor(g, g, g));
        }
        p.fillRect(r, ramp);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(0, 0, 128), 3));
        p.drawLine(DialCentre(), DialTip());
      },
      this);
  dial_->setObjectName("dial3894");
  dial_->setFixedSize(64, 64);
  dial_->setToolTip(QText(kTipDial));
  dial_->installEventFilter(this);
  swatch_ = new PaintBox(
      [this](QPainter& p, const QRect& r) {
        p.fillRect(r, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(r.adjusted(0, 0, -1, -1));
      },
      this);
  swatch_->setObjectName("swatch3885");
  swatch_->setFixedSize(40, 20);
  swatch_->setToolTip(QText(kTipSwatch));
  swatch_->installEventFilter(this);
  kindList_ = new QComboBox(this);
  kindList_->setObjectName("list4129");
  for (unsigned id : kStrKinds) kindList_->addItem(QText(id));
  kindList_->setToolTip(QText(kTipKind));
  orientationBox_ = new QCheckBox(QText(kStrOrientation), this);
  orientationBox_->setObjectName("check4204");
  orientationBox_->setToolTip(QText(kTipOrientation));
  apply_ = new QPushButton(QText(kStrApply), this);
  apply_->setObjectName("apply");
  apply_->setToolTip(QText(kTipApply));
  activate_ = new QPushButton(QText(kStrActivate), this);
  activate_->setObjectName("button4822");
  activate_->setToolTip(QText(kTipActivate));

  grid->addWidget(dial_, 0, 0, 3, 1);
  grid->addWidget(angleEdit_, 0, 1);
  grid->addWidget(distanceEdit_, 1, 1);
  grid->addWidget(new QLabel("X", this), 0, 2);
  grid->addWidget(xEdit_, 0, 3);
  grid->addWidget(new QLabel("Y", this), 1, 2);
  grid->addWidget(yEdit_, 1, 3);
  grid->addWidget(swatch_, 2, 1);
  grid->addWidget(orientationBox_, 2, 2, 1, 2);
  grid->addWidget(new QLabel(QText(kStrKindLabel), this), 3, 0, 1, 2);
  grid->addWidget(kindList_, 3, 2, 1, 2);
  grid->addWidget(activate_, 4, 0, 1, 2);
  grid->addWidget(apply_, 4, 2, 1, 2);

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kDelayMs);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });

  // What the page shows when it opens.
  colour = 255;
  if (kindIndex < 0 || kindIndex >= kindList_->count()) kindIndex = 0;
  WriteControls();

  connect(angleEdit_, &QLineEdit::textEdited, this, [this] { StartTimer(angleTimer); });
  connect(distanceEdit_, &QLineEdit::textEdited, this, [this] { StartTimer(distanceTimer); });
  connect(xEdit_, &QLineEdit::textEdited, this, [this] { StartTimer(offsetTimer); });
  connect(yEdit_, &QLineEdit::textEdited, this, [this] { StartTimer(offsetTimer); });
  connect(kindList_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    if (writing_) return;
    kindIndex = i;
    ShadowTool().SetShadowKind(i);
  });
  connect(orientationBox_, &QCheckBox::clicked, this, [this](bool on) {
    orientation = on ? 1 : 0;
    ShadowTool().SetOrientationOption(orientation);
    if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
  });
  // "Appliquer" is the page's OK: Return in its fields presses it too.
  apply_->setDefault(true);
  connect(apply_, &QPushButton::clicked, this, [this] {
    SToolShadow& tool = ShadowTool();
    if (!tool.m_view && !StartFromPage()) return;
    // The tool takes what the fields hold before it inserts the shadow.
    auto dc = tool.m_view->CreateClientDC();
    SView* view = tool.m_view;
    tool.OnKeyDown(view, dc.get(), VK_RETURN, 1, 0);
    if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
  });
  connect(activate_, &QPushButton::clicked, this, [this] { StartShadow(activeView_ ? activeView_() : nullptr); });
}

CMyPropertyOmbrage::~CMyPropertyOmbrage() = default;

bool CMyPropertyOmbrage::StartFromPage() {
  // The values as the user left them, those still waiting for the pause
  // included, in the order the pause would have sent them.
  const bool offsetTyped = offsetTimer, distanceTyped = distanceTimer, angleTyped = angleTimer;
  if (!CheckControls() || !ReadControls()) return false;  // the refusal was told
  timer_->stop();
  offsetTimer = distanceTimer = angleTimer = false;
  const double typedAngle = angle, typedDistance = std::fabs(distance);
  if (offsetTyped) {
    distance = std::hypot(offsetX, offsetY);
    Round(distance);
    angle = (offsetX || offsetY) ? static_cast<int>(SCalcul::RadToDeg(SCalcul::GetVectorAngle(0, 0, offsetX, offsetY)))
                                 : 0;
  }
  if (distanceTyped) {
    distance = typedDistance;
    OffsetFromAngle();
  }
  if (angleTyped) {
    angle = typedAngle;
    OffsetFromAngle();
  }
  const double x = offsetX, y = offsetY;
  WriteControls();

  SViewWidget* w = activeView_ ? activeView_() : nullptr;
  SDoc* doc = w ? w->View().GetDocument() : nullptr;
  if (!doc || doc->CountSelected() < 1) {
    AfxMessageBox(kStrNothingSelected, MB_OK);
    return false;
  }
  // The shadow is made in the colour, type and orientation the tab shows.
  SToolShadow& tool = ShadowTool();
  tool.SetShadowColor(colour);
  tool.SetShadowKind(kindList_->currentIndex());
  tool.SetOrientationOption(orientationBox_->isChecked() ? 1 : 0);
  const int toolBefore = GetCurrentToolId();
  StartShadow(w);
  if (!tool.m_view || (tool.m_shadow.empty() && tool.m_shadowHoles.empty())) {
    // Nothing selected casts a shadow: the tool the user had is given back.
    tool.Clear();
    SetCurrentTool(&w->View(), nullptr, toolBefore, TRUE);
    w->RedrawAll();
    AfxMessageBox(kStrNoShadowSource, MB_OK);
    return false;
  }
  tool.SetOffset(x, y);
  tool.UpdatePage();
  return true;
}

void CMyPropertyOmbrage::SetShadowColor(COLORREF c) {
  colour = c;
  swatch_->update();
}
void CMyPropertyOmbrage::SetOffsetX(double v) { Round(offsetX = v); }
void CMyPropertyOmbrage::SetOffsetY(double v) { Round(offsetY = v); }
void CMyPropertyOmbrage::SetDistance(double v) { Round(distance = v); }
void CMyPropertyOmbrage::SetDialAngle(int degrees) {
  angle = degrees;
  dial_->update();
}

void CMyPropertyOmbrage::WriteControls() {
  writing_ = true;
  angleEdit_->setText(LanguageDecimals(QString::number(angle, 'g', 10)));
  distanceEdit_->setText(LanguageDecimals(QString::number(distance, 'g', 10)));
  xEdit_->setText(LanguageDecimals(QString::number(offsetX, 'g', 10)));
  yEdit_->setText(LanguageDecimals(QString::number(offsetY, 'g', 10)));
  if (kindIndex >= 0 && kindIndex < kindList_->count()) kindList_->setCurrentIndex(kindIndex);
  orientationBox_->setChecked(orientation != 0);
  dial_->update();
  swatch_->update();
  writing_ = false;
}

bool CMyPropertyOmbrage::ReadControls() {
  bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
  const double a = TypedNumber(angleEdit_->text(), &ok1);
  const double d = TypedNumber(distanceEdit_->text(), &ok2);
  const double x = TypedNumber(xEdit_->text(), &ok3);
  const double y = TypedNumber(yEdit_->text(), &ok4);
  if (!(ok1 && ok2 && ok3 && ok4)) return false;  // a field that is not a number
  angle = a;
  distance = d;
  offsetX = x;
  offsetY = y;
  kindIndex = kindList_->currentIndex();
  orientation = orientationBox_->isChecked() ? 1 : 0;
  return true;
}

void CMyPropertyOmbrage::StartTimer(bool& member) {
  if (writing_) return;
  member = true;
  timer_->start();  // the last edit of any field restarts it
}

void CMyPropertyOmbrage::OffsetFromAngle() {
  offsetX = distance * std::cos(SCalcul::DegToRad(angle));
  offsetY = distance * std::sin(SCalcul::DegToRad(angle));
  Round(offsetX);
  Round(offsetY);
}

bool CMyPropertyOmbrage::CheckControls() {
  // As the values are read: a field that is no number is refused with the
  // program's message and gets the focus back.
  for (QLineEdit* e : {angleEdit_, distanceEdit_, xEdit_, yEdit_}) {
    bool ok = false;
    TypedNumber(e->text(), &ok);
    if (ok) continue;
    RefuseField(e, AppText(kStrEnterNumber));
    return false;
  }
  return true;
}

bool CMyPropertyOmbrage::TakeTypedValues() {
  timer_->stop();
  return SendWaitingFields();
}

void CMyPropertyOmbrage::OnTimer() {
  SendWaitingFields();
  if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
}

bool CMyPropertyOmbrage::SendWaitingFields() {
  SToolShadow& tool = ShadowTool();
  if (!(offsetTimer || distanceTimer || angleTimer)) return true;
  const bool offsetTyped = offsetTimer, distanceTyped = distanceTimer, angleTyped = angleTimer;
  offsetTimer = distanceTimer = angleTimer = false;
  // The fields are read once, as the user left them: the values worked out
  // for one group do not overwrite what was typed in the next.
  if (!CheckControls() || !ReadControls()) return false;  // the shadow keeps what it shows
  const double typedAngle = angle, typedDistance = std::fabs(distance);
  if (offsetTyped) {
    tool.SetOffset(offsetX, offsetY);
    const int x = TypedInWholeParts(offsetX, 10000.0), y = TypedInWholeParts(offsetY, 10000.0);
    distance = SCalcul::Distance(0, 0, x, y) / 10000.0;
    Round(distance);
    angle = (x || y) ? static_cast<int>(SCalcul::RadToDeg(SCalcul::GetVectorAngle(0, 0, x, y))) : 0;
  }
  if (distanceTyped) {
    distance = typedDistance;  // a negative distance is sent as its length
    // A shadow lying on its sources has no direction of its own: it takes
    // the angle the page shows.
    const bool onSources = tool.m_dx == 0 && tool.m_dy == 0;
    tool.SetDistance(distance);
    if (onSources && !angleTyped && (tool.m_dx || tool.m_dy)) tool.SetAngle(angle);
    OffsetFromAngle();
  }
  if (angleTyped) {
    angle = typedAngle;
    if (tool.m_shadow.empty()) {
      // The angle starts the shadow, in the colour, type and orientation
      // the tab shows. It lies at the distance the tab shows, typed with
      // the angle or before, not at the one the tool had last.
      const double shownDistance = distance;
      tool.SetShadowColor(colour);
      tool.SetShadowKind(kindList_->currentIndex());
      tool.SetOrientationOption(orientationBox_->isChecked() ? 1 : 0);
      StartShadow(activeView_ ? activeView_() : nullptr);
      distance = shownDistance;
      angle = typedAngle;
      OffsetFromAngle();
      tool.SetOffset(offsetX, offsetY);  // nothing when nothing casts a shadow
    } else {
      tool.SetAngle(angle);
      OffsetFromAngle();
    }
  }
  WriteControls();
  return true;
}

QPoint CMyPropertyOmbrage::DialCentre() const {
  const QRect r = dial_->rect();
  return QPoint((r.left() + r.right() + 1) / 2, (r.top() + r.bottom() + 1) / 2);
}

QPoint CMyPropertyOmbrage::DialTip() const {
  const QRect r = dial_->rect();
  const int radius = (r.width() - 10) / 2;
  const QPoint c = DialCentre();
  const double t = SCalcul::DegToRad(360 - angle);
  // Rounded: cos and sin of the axes are not exactly 0.
  return QPoint(static_cast<int>(std::lround(c.x() + radius * std::cos(t))),
                static_cast<int>(std::lround(c.y() + radius * std::sin(t))));
}

int CMyPropertyOmbrage::DialAngleAt(const QPoint& p) const {
  const QPoint c = DialCentre();
  const double a = SCalcul::GetVectorAngle(c.x(), c.y(), p.x(), p.y());
  if (a < 0) return static_cast<int>(angle);  // on the centre: no direction
  return static_cast<int>(std::trunc(360 - SCalcul::RadToDeg(a)));
}

void CMyPropertyOmbrage::OnDialPointer(const QPoint& p, bool release) {
  angle = DialAngleAt(p);
  if (release) {
    timer_->stop();
    angleTimer = false;
    ShadowTool().SetAngle(angle);
    OffsetFromAngle();
    WriteControls();
    if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
  } else {
    StartTimer(angleTimer);
    writing_ = true;
    angleEdit_->setText(LanguageDecimals(QString::number(angle, 'g', 10)));
    writing_ = false;
    dial_->update();
  }
}

bool CMyPropertyOmbrage::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == dial_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                           type == QEvent::MouseButtonRelease)) {
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint p = m->position().toPoint();
    const bool inside = dial_->rect().contains(p);
    if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && inside) {
      dragging = true;
      OnDialPointer(p, false);
    } else if (type == QEvent::MouseMove && dragging && inside) {
      OnDialPointer(p, false);
    } else if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
      if (dragging && inside) OnDialPointer(p, true);
      dragging = false;
    }
    return true;
  }
  if (watched == swatch_ && type == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::LeftButton && swatch_->rect().contains(m->position().toPoint())) {
      COLORREF c = colour;
      if (Prompt() && Prompt()(c)) {
        colour = c;
        ShadowTool().SetShadowColor(c);
        swatch_->update();
        if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
      }
    }
    return true;
  }
  return FramedDialog::eventFilter(watched, event);
}

void CMyPropertyOmbrage::reject() {
  // Closing the page drops a shadow in progress, as Escape does.
  timer_->stop();
  SToolShadow& tool = ShadowTool();
  if (tool.m_view) {
    auto dc = tool.m_view->CreateClientDC();
    SView* view = tool.m_view;
    tool.OnKeyDown(view, dc.get(), VK_ESCAPE, 1, 0);
  }
  if (SViewWidget* w = activeView_ ? activeView_() : nullptr) w->RedrawAll();
  if (window() != this) {
    window()->close();  // a tab of the effect sheet: the sheet closes
    return;
  }
  FramedDialog::reject();
}

void DeclareShadowCommands() {
  ShadowTool();
  Router().Declare(kShadowCommand);
}

void InstallShadowCommands(CChildFrame* child) {
  child->OnCommand(kShadowCommand, [child] {
    CMainFrame* frame = child->MainFrame();
    SViewWidget* w = child->DrawingView();
    if (!frame || !w) return;
    ShowPropertySheet(frame, CMyPropertySheet::kShadowPage);
    StartShadow(w);
  });
  child->OnUpdate(kShadowCommand, [](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolShadow);
  });
}

}  // namespace pavrino::app
