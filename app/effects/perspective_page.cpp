/*
 * Edits the depth and vanishing point of the shared perspective tool, starts that tool on a
 * drawing, and has it extrude on OK. Typing and spinner steps only mark values as waiting and
 * restart a one second timer; SendWaitingFields then checks, reads and cuts the fields and hands
 * them to the tool. In the other direction, SetOffset and SetDepth update the page without calling
 * the tool, so the two do not chase each other. Where the vanishing point is sent, the preview is
 * invalidated first, and ReloadSettings closes the sequence.
 */
#include "app/shell/prompt_parts.h"
#include "app/effects/perspective_page.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/profile_port.h"
#include "app/effects/drawing_watch.h"
#include "app/effects/property_sheet.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "platform/message.h"
#include "view/view_widget.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

constexpr CommandId kPerspectiveCommand = 33211;
constexpr unsigned kStrCaption = 2958, kStrVanishing = 2958001, kStrBack = 2958002, kStrBlock = 2958003,
                   kStrSave = 2958004, kStrRestore = 2958005, kStrDepth = 2958006, kStrActivate = 2960001,
                   kStrNoSelection = 2448;
constexpr unsigned kTipOk = 2985, kTipDepth = 2973, kTipSave = 2969, kTipBlock = 2982, kTipSwatch = 2847,
                   kTipActivate = 2986;
// Counted from the last keystroke or spinner step, as each one restarts the timer.
constexpr int kDelayMs = 1000;

// Cut to whole parts; a length converted between units, or a number typed,
// lands a hair under its part (1.5 in is 38.099999... mm, 0.57 is
// 56.999... hundredths), which is not cut away.
double WholeParts(double v, double parts) { return std::trunc(v * parts + (v < 0 ? -1e-6 : 1e-6)) / parts; }
// For the vanishing offsets. The cut goes toward zero: 1.2345 gives 1.234 and -1.2345 gives
// -1.234.
double Thousandths(double v) { return WholeParts(v, 1000); }
// For the depth: 0.579 gives 0.57.
double Hundredths(double v) { return WholeParts(v, 100); }

// Paints the colour it points to and keeps no copy, so the owner must outlive it and call update()
// after changing the colour. Clicks are handled by the page's event filter.
class SwatchBox : public QWidget {
 public:
  explicit SwatchBox(const COLORREF* colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor c(GetRValue(*colour_), GetGValue(*colour_), GetBValue(*colour_));
    p.fillRect(rect(), c);
    p.setPen(c);
    // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  const COLORREF* colour_;
};

// A drawing closed while the tool is engaged on it disengages the tool,
// however it was engaged.
void WatchClosing(CChildFrame* child, SView* view) {
  // The view pointer is only compared, not followed, because the window is already being destroyed
  // when this runs; for the same reason Disengage gets null instead of the view.
  WhenDrawingCloses(child, "perspectiveToolWatches", [view] {
    if (PerspectiveTool().m_view == view) PerspectiveTool().Disengage(nullptr);
  });
}

// The perspective tool reaches its page and the progress window of its weld
// through the main window: linked whenever it engages, from the menu as
// from the tab's "Activer" and OK.
void LinkPerspectiveTool(CMainFrame* frame) {
  // Without a main window the links the tool already has are left alone.
  if (!frame) return;
  QPointer<CMainFrame> frameGuard(frame);
  SToolPerspective& tool = PerspectiveTool();
  // The page is looked up at each call instead of being stored, so a sheet opened or closed after
  // this point is taken into account.
  tool.pageProvider = [frameGuard]() -> PerspectivePageLink* {
    CMyPropertySheet* sheet = PropertySheet(frameGuard.data());
    return sheet ? sheet->Perspective() : nullptr;
  };
  tool.progressFactory = [frameGuard]() -> std::unique_ptr<OperationProgress> {
    return std::make_unique<QtOperationProgress>(frameGuard.data());
  };
}

// Makes the perspective tool current on the view and engages it on the
// selection (view message 0x420).
void StartPerspective(SViewWidget* w) {
  // The links and the closing watch are in place before the tool engages, so it can reach its page
  // from the start. The tool is made current first, and the device context is prepared for the
  // view before Engage uses it.
  if (!w) return;
  CChildFrame* child = ChildFrameOf(w);
  LinkPerspectiveTool(child ? child->MainFrame() : nullptr);
  WatchClosing(child, &w->View());
  SView& view = w->View();
  view.RemoveTracker();
  auto dc = view.CreateClientDC();
  SetCurrentTool(&view, dc.get(), kToolPerspective, TRUE);
  view.OnPrepareDC(dc.get());
  PerspectiveTool().Engage(&view, dc.get());
  w->RedrawAll();
}

}  // namespace

// Returns a reference to one prompt shared by all pages, so a caller can put another function in
// its place. The prompt answers false on cancel and then leaves the colour as it was.
CMyPropertyPerspective3d::ColourPrompt& CMyPropertyPerspective3d::Prompt() {
  static ColourPrompt prompt = [](COLORREF& c) {
    const QColor q = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), nullptr);
    if (!q.isValid()) return false;
    c = RGB(q.red(), q.green(), q.blue());
    return true;
  };
  return prompt;
}

CMyPropertyPerspective3d::CMyPropertyPerspective3d(ViewSource activeView, QWidget* parent)
    : FramedDialog(parent), activeView_(std::move(activeView)) {
  setObjectName("CMyPropertyPerspective3d");
  setWindowTitle(QText(kStrCaption));
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaximumWidth(80);
    return e;
  };
  // These boxes serve for their arrows alone; the number itself is shown in the line edit beside
  // them.
  auto spin = [this](const char* name, int low, int high) {
    auto* s = new SpinArrowsOnly(this);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    s->setMaximumWidth(22);
    return s;
  };
  depthEdit_ = edit("edit3864");
  depthEdit_->setToolTip(QText(kTipDepth));
  xEdit_ = edit("edit3868");
  yEdit_ = edit("edit4108");
  spins_[0] = spin("spin4070", 0, 100);
  spins_[1] = spin("spin4110", -1000000, 1000000);
  spins_[2] = spin("spin3870", -1000000, 1000000);
  grid->addWidget(new QLabel(QText(kStrDepth), this), 0, 0);
  grid->addWidget(depthEdit_, 0, 1);
  grid->addWidget(spins_[0], 0, 2);
  auto* vanishing = new QGroupBox(QText(kStrVanishing), this);
  auto* vg = new QGridLayout(vanishing);
  xEdit_->setParent(vanishing);
  yEdit_->setParent(vanishing);
  spins_[1]->setParent(vanishing);
  spins_[2]->setParent(vanishing);
  vg->addWidget(xEdit_, 0, 0);
  vg->addWidget(spins_[1], 0, 1);
  vg->addWidget(yEdit_, 0, 2);
  vg->addWidget(spins_[2], 0, 3);
  grid->addWidget(vanishing, 1, 0, 1, 3);
  auto* back = new QGroupBox(QText(kStrBack), this);
  auto* bg = new QGridLayout(back);
  swatch_ = new SwatchBox(&colour, back);
  swatch_->setObjectName("swatch4324");
  swatch_->setFixedSize(40, 20);
  swatch_->setToolTip(QText(kTipSwatch));
  swatch_->installEventFilter(this);
  block_ = new QCheckBox(QText(kStrBlock), back);
  block_->setObjectName("check4298");
  block_->setToolTip(QText(kTipBlock));
  bg->addWidget(swatch_, 0, 0);
  bg->addWidget(block_, 0, 1);
  grid->addWidget(back, 0, 3, 2, 1);
  save_ = new QPushButton(QText(kStrSave), this);
  save_->setObjectName("button3872");
  save_->setToolTip(QText(kTipSave));
  restore_ = new QPushButton(QText(kStrRestore), this);
  restore_->setObjectName("button3873");
  activate_ = new QPushButton(QText(kStrActivate), this);
  activate_->setObjectName("button4822");
  activate_->setToolTip(QText(kTipActivate));
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("ok");
  ok_->setToolTip(QText(kTipOk));
  grid->addWidget(save_, 2, 0);
  grid->addWidget(restore_, 2, 1);
  grid->addWidget(activate_, 2, 2);
  grid->addWidget(ok_, 2, 3);

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kDelayMs);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // Filled before the signals are connected, so these first values are not taken for user input.
  WriteControls();

  // textEdited comes from typing only, not from setText, so WriteControls can rewrite the fields
  // without starting the timer.
  connect(depthEdit_, &QLineEdit::textEdited, this, [this] {
    depthTimer = true;
    timer_->start();
  });
  for (QLineEdit* e : {xEdit_, yEdit_})
    connect(e, &QLineEdit::textEdited, this, [this] {
      offsetTimer = true;
      timer_->start();
    });
  // Only the difference from the last value counts: a box going from 50 to 51 gives Step a delta
  // of 1. Changes made by WriteControls are recorded but cause no step, otherwise writing the
  // depth would change it again.
  for (int i = 0; i < 3; ++i) {
    connect(spins_[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int v) {
      if (writing_) {
        lastSpin_[i] = v;
        return;
      }
      const int delta = v - lastSpin_[i];
      lastSpin_[i] = v;
      if (delta) Step(i, delta);
    });
  }
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(restore_, &QPushButton::clicked, this, [this] { Restore(); });
  // clicked is not emitted by setChecked, so WriteControls can show the tool's block mode without
  // setting it again.
  connect(block_, &QCheckBox::clicked, this, [this](bool on) {
    PerspectiveTool().SetBlockMode(on ? 1 : 0);
    if (SViewWidget* w = View()) w->RedrawAll();
  });
  // Starts the tool without handing it the page's values, unlike OK, which sends them after a
  // restart.
  connect(activate_, &QPushButton::clicked, this, [this] { StartPerspective(View()); });
  // OK is the page's default button: Return in its fields presses it too.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
}

// If the tool is not engaged on the active drawing, it is first started there with the page's
// values. After that the extrusion goes through the tool's own handling of the Return key.
void CMyPropertyPerspective3d::OnOk() {
  SViewWidget* active = View();
  const SToolPerspective& shown = PerspectiveTool();
  if (GetCurrentToolId() != kToolPerspective || !shown.Engaged() || !active || shown.m_view != &active->View()) {
    // The tool was let go (another tool was taken) or shows nothing on the
    // active drawing: it starts again on that drawing's selection with the
    // settings the page shows, not its starting ones.
    if (!CheckControls() || !ReadControls()) return;
    // The fields have just been read and are handed over below, so a pending timer must not send
    // them a second time.
    depthTimer = offsetTimer = false;
    timer_->stop();
    // Held in locals because the tool, once engaged, can write its own values to the page through
    // SetOffset and SetDepth.
    const double x = Thousandths(offsetX), y = Thousandths(offsetY), d = Hundredths(depth);
    const int block = block_->isChecked() ? 1 : 0;
    StartPerspective(View());
    SToolPerspective& tool = PerspectiveTool();
    // The start may not take hold, as with nothing selected; the user is told and no setting is
    // sent.
    if (GetCurrentToolId() != kToolPerspective || !tool.Engaged()) {
      AfxMessageBox(kStrNoSelection, MB_OK);
      return;
    }
    offsetX = x;
    offsetY = y;
    depth = d;
    tool.SetBlockMode(block);
    tool.InvalidatePreview(nullptr);
    tool.SetVanishingOffset(offsetX, offsetY);
    tool.SetDepth(depth);
    tool.ReloadSettings();
    WriteControls();
  }
  SToolPerspective& tool = PerspectiveTool();
  if (!tool.m_view) {
    timer_->stop();
    depthTimer = offsetTimer = false;
    return;
  }
  // The tool takes what the fields hold before it extrudes.
  SView* view = tool.m_view;
  auto dc = view->CreateClientDC();
  tool.OnKeyDown(view, dc.get(), VK_RETURN, 1, 0);
  if (SViewWidget* w = View()) w->RedrawAll();
}

// Called from the tool's side, so nothing is sent back to it.
void CMyPropertyPerspective3d::SetOffset(double x, double y) {
  offsetX = Thousandths(x);
  offsetY = Thousandths(y);
  WriteControls();  // the page follows the handle at once
}

// Values outside 0 to 1 are brought to the nearer limit: 1.2 becomes 1 and -0.1 becomes 0.
void CMyPropertyPerspective3d::SetDepth(double f) {
  depth = f < 0 ? 0 : f > 1 ? 1 : Hundredths(f);
  WriteControls();
}

// Writes the members out, except the block mode, which is read from the tool. The two offset
// spinners are not set: they run as free counters of which only the changes matter.
void CMyPropertyPerspective3d::WriteControls() {
  writing_ = true;
  // Ten significant digits hide the binary remainder of a double, so 0.57 is shown as 0.57.
  depthEdit_->setText(LanguageDecimals(QString::number(depth, 'g', 10)));
  xEdit_->setText(LanguageDecimals(QString::number(offsetX, 'g', 10)));
  yEdit_->setText(LanguageDecimals(QString::number(offsetY, 'g', 10)));
  spins_[0]->setValue(TypedInWholeParts(depth, 100.0));
  block_->setChecked(PerspectiveTool().m_block != 0);
  swatch_->update();
  writing_ = false;
}

// All or nothing: the members change only when the three fields are numbers and the depth is in
// range. It shows no message, which is why CheckControls runs before it, and it does not round,
// which is left to the callers.
bool CMyPropertyPerspective3d::ReadControls() {
  bool ok1 = false, ok2 = false, ok3 = false;
  const double d = TypedNumber(depthEdit_->text(), &ok1);
  const double x = TypedNumber(xEdit_->text(), &ok2);
  const double y = TypedNumber(yEdit_->text(), &ok3);
  if (!(ok1 && ok2 && ok3) || d < 0 || d > 1) return false;  // the depth lies between 0 and 1
  depth = d;
  offsetX = x;
  offsetY = y;
  return true;
}

void CMyPropertyPerspective3d::Step(int which, int delta) {
  if (which == 0) {
    depth = Hundredths(depth + delta / 100.0);
    if (depth < 0) depth = 0;
    if (depth > 1) depth = 1;
    depthTimer = true;
  } else {
    double& v = which == 1 ? offsetX : offsetY;
    v = Thousandths(v + delta / 100.0);
    offsetTimer = true;
  }
  WriteControls();
  timer_->start();
}

bool CMyPropertyPerspective3d::CheckControls() {
  // As the values are read: a field that is no number, or a depth outside
  // 0 to 1, is refused with the program's message and gets the focus back.
  for (QLineEdit* e : {depthEdit_, xEdit_, yEdit_}) {
    bool ok = false;
    TypedNumber(e->text(), &ok);
    if (!ok) {
      RefuseField(e, AppText(kStrEnterNumber));
      return false;
    }
  }
  // No success flag is needed, since the loop above has already found this text to be a number.
  const double d = TypedNumber(depthEdit_->text(), nullptr);
  if (d < 0 || d > 1) {
    RefuseField(depthEdit_, EnterNumberBetween("0", "1"));
    return false;
  }
  return true;
}

// Sends waiting input without the delay. The timer is stopped first so that it does not fire for
// the same input; false means that a field was refused.
bool CMyPropertyPerspective3d::TakeTypedValues() {
  timer_->stop();
  return SendWaitingFields();
}

void CMyPropertyPerspective3d::OnTimer() {
  SendWaitingFields();
  if (SViewWidget* w = View()) w->RedrawAll();
}

// Returns true when nothing waits or the values were taken, and false when a field was refused.
bool CMyPropertyPerspective3d::SendWaitingFields() {
  if (!(depthTimer || offsetTimer)) return true;
  // The flags are copied and lowered before the check, so one edit is refused with a single
  // message and not again by a later timer.
  const bool depthTyped = depthTimer, offsetTyped = offsetTimer;
  depthTimer = offsetTimer = false;
  // The fields are read once, as the user left them.
  if (!CheckControls() || !ReadControls()) return false;  // the tool keeps what it shows
  SToolPerspective& tool = PerspectiveTool();
  if (depthTyped) {
    depth = Hundredths(depth);
    tool.SetDepth(depth);
    tool.ReloadSettings();
  }
  // Only what was touched is sent: a new depth alone does not invalidate the preview, a moved
  // vanishing point does.
  if (offsetTyped) {
    offsetX = Thousandths(offsetX);
    offsetY = Thousandths(offsetY);
    tool.InvalidatePreview(nullptr);
    tool.SetVanishingOffset(offsetX, offsetY);
    tool.ReloadSettings();
  }
  // Shows what was really taken: a typed depth of 0.579 turns into 0.57 in the field.
  WriteControls();
  return true;
}

// The profile holds whole numbers, so the depth is stored in hundredths (0.57 as 57) and the
// offsets in thousandths (1.234 as 1234). Restore divides by the same factors, and the two must
// stay matched.
void CMyPropertyPerspective3d::Save() const {
  ProfileStore& p = ProgramProfile();
  p.WriteInt("Preference", "3DRA_BK", TypedInWholeParts(depth, 100.0));
  p.WriteInt("Preference", "3DDY_BK", TypedInWholeParts(offsetY, 1000.0));
  p.WriteInt("Preference", "3DDX_BK", TypedInWholeParts(offsetX, 1000.0));
}

void CMyPropertyPerspective3d::Restore() {
  ProfileStore& p = ProgramProfile();
  // With nothing saved, the defaults give a depth of 50 / 100 = 0.5 and offsets of 1 / 1000 =
  // 0.001.
  depth = p.GetInt("Preference", "3DRA_BK", 50) / 100.0;
  offsetY = p.GetInt("Preference", "3DDY_BK", 1) / 1000.0;
  offsetX = p.GetInt("Preference", "3DDX_BK", 1) / 1000.0;
  WriteControls();
  SToolPerspective& tool = PerspectiveTool();
  tool.InvalidatePreview(nullptr);
  tool.SetVanishingOffset(offsetX, offsetY);
  tool.SetDepth(depth);
  tool.ReloadSettings();
  if (SViewWidget* w = View()) w->RedrawAll();
}

bool CMyPropertyPerspective3d::eventFilter(QObject* watched, QEvent* event) {
  if (watched == swatch_ && event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    // The button must be released over the swatch, so dragging off it before letting go opens
    // nothing.
    if (m->button() == Qt::LeftButton && swatch_->rect().contains(m->position().toPoint())) {
      // The prompt starts from the tool's colour and works on a copy; the page and the tool change
      // only once it is accepted.
      COLORREF c = PerspectiveTool().m_color;
      if (Prompt() && Prompt()(c)) {
        colour = c;
        PerspectiveTool().SetPreviewColor(c);
        swatch_->update();
        if (SViewWidget* w = View()) w->RedrawAll();
      }
    }
    // Every button release on the swatch ends here, whether or not a colour was chosen.
    return true;
  }
  return FramedDialog::eventFilter(watched, event);
}

void CMyPropertyPerspective3d::reject() {
  // Leaving the page disengages the tool.
  timer_->stop();
  if (SViewWidget* w = View()) {
    // The selection tool comes back only if the perspective tool is still current; another tool
    // taken meanwhile is left in place.
    if (GetCurrentToolId() == kToolPerspective) SetCurrentTool(&w->View(), nullptr, kToolSel, TRUE);
    PerspectiveTool().Disengage(&w->View());
    w->RedrawAll();
  }
  // As a tab, the page is not its own window, and hiding it alone would leave the sheet open
  // around it.
  if (window() != this) {
    window()->close();  // a tab of the effect sheet: the sheet closes
    return;
  }
  FramedDialog::reject();
}

void DeclarePerspectiveCommands() {
  PerspectiveTool();
  Router().Declare(kPerspectiveCommand);
}

void InstallPerspectiveCommands(CChildFrame* child) {
  child->OnCommand(kPerspectiveCommand, [child] {
    CMainFrame* frame = child->MainFrame();
    SViewWidget* w = child->DrawingView();
    if (!frame || !w) return;
    // The sheet is shown before the tool starts, so the page exists when the tool looks for it.
    // WriteControls afterwards picks up the block mode the tool has once engaged.
    CMyPropertySheet* sheet = ShowPropertySheet(frame, CMyPropertySheet::kPerspectivePage);
    StartPerspective(w);
    if (sheet) sheet->Perspective()->WriteControls();
  });
  // This update handler does more than set the menu state: it also ends a preview left behind by a
  // change of tool. The view is compared so that only the drawing that shows the preview does so.
  child->OnUpdate(kPerspectiveCommand, [child](CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetCurrentToolId() == kToolPerspective);
    // Another tool took over while the tool was engaged: its preview ends.
    SToolPerspective& tool = PerspectiveTool();
    SViewWidget* w = child->DrawingView();
    if (GetCurrentToolId() != kToolPerspective && tool.Engaged() && w && tool.m_view == &w->View()) {
      tool.Disengage(&w->View());
      w->RedrawAll();
    }
  });
}

}  // namespace pavrino::app
