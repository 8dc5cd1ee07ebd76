/*
 * Runs the retouch tool and its option window, which pass values to each other in both directions.
 * A menu command makes the tool current and starts it in a mode; the tool reaches the window
 * through the RetouchPanel interface, built by the factory set in DeclareRetouchCommands. Edits in
 * the window go straight to the tool, after making it current again if another one took over. Mode
 * 0 has a size and no strength, the other modes have both, and the two kinds are saved under
 * separate profile keys.
 */
#include "app/bitmap/retouch_commands.h"

#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/bitmap/raster_tool_commands.h"
#include "document/doc.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_correct_visual.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr const char* kSection = "Preference";
constexpr UINT kStrDimensionGroup = 4147;
constexpr UINT kStrStrengthGroup = 4148;

QString Text(unsigned id) { return StringIdText(id); }

SView* ActiveDrawingView() {
  COstravineApp* app = COstravineApp::Instance();
  CMainFrame* frame = app ? app->MainFrame() : nullptr;
  CChildFrame* child = frame ? frame->ActiveChild() : nullptr;
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  return w ? &w->View() : nullptr;
}

// The tool's side of the window: the window may be gone with the main window
// when the program ends, before the tool.
class PanelLink : public RetouchPanel {
 public:
  explicit PanelLink(CDlgAdoucir* dialog) : m_dialog(dialog) {}
  // The QPointer turns null once Qt has destroyed the dialog, through its parent or deleteLater(),
  // so this delete then does nothing instead of freeing it twice.
  ~PanelLink() override { delete m_dialog.data(); }
  void Open(int mode, int dimension, int strength) override {
    if (m_dialog) m_dialog->Open(mode, dimension, strength);
  }
  void SetMode(int mode, int dimension, int strength) override {
    if (m_dialog) m_dialog->SetMode(mode, dimension, strength);
  }
  void SetDimension(int value) override {
    if (m_dialog) m_dialog->SetDimension(value);
  }
  void SetStrength(int value) override {
    if (m_dialog) m_dialog->SetStrength(value);
  }
  void SaveAndClose() override {
    if (m_dialog) m_dialog->SaveAndClose();
  }

 private:
  QPointer<CDlgAdoucir> m_dialog;
};

void StartRetouch(CChildFrame* child, int mode) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  if (!w) return;
  COstravineApp* app = COstravineApp::Instance();
  if (CMainFrame* frame = app ? app->MainFrame() : nullptr) frame->ShowControlBar(Bar::kTouchUp, true);
  // The tool must be current before Start() gives it the view and mode.
  SetCurrentTool(&w->View(), nullptr, kToolRetouch, TRUE);
  RetouchTool().Start(&w->View(), mode);
}

}  // namespace

CDlgAdoucir::CDlgAdoucir(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("CDlgAdoucir");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* sizeGroup = new QGroupBox(Text(kStrDimensionGroup), this);
  auto* sizeLayout = new QVBoxLayout(sizeGroup);
  m_spin = new QSpinBox(sizeGroup);
  m_spin->setObjectName("dimension");
  // The lower limits of 1 and 3 are applied in OnDimensionChange, since they depend on the tool's
  // mode.
  m_spin->setRange(0, 999);
  sizeLayout->addWidget(m_spin);
  m_strengthGroup = new QGroupBox(Text(kStrStrengthGroup), this);
  auto* strengthLayout = new QVBoxLayout(m_strengthGroup);
  m_slider = new QSlider(Qt::Horizontal, m_strengthGroup);
  m_slider->setObjectName("strength");
  m_slider->setRange(3, 9);
  strengthLayout->addWidget(m_slider);
  layout->addWidget(sizeGroup);
  layout->addWidget(m_strengthGroup);
  connect(m_spin, &QSpinBox::valueChanged, this, [this](int v) {
    if (!m_filling) OnDimensionChange(v);
  });
  connect(m_slider, &QSlider::sliderReleased, this, [this] { OnStrengthReleased(); });
  // Dragging from 4 to 7 sends valueChanged with the slider down, which is ignored here; letting
  // go then passes 7 to the tool once through sliderReleased.
  connect(m_slider, &QSlider::valueChanged, this, [this](int) {
    if (!m_filling && !m_slider->isSliderDown()) OnStrengthReleased();  // keys and clicks on the track
  });
}

void CDlgAdoucir::Open(int mode, int dimension, int strength) {
  m_mode = mode;
  m_dimension = dimension;
  m_strength = std::clamp(strength, 3, 9);
  setWindowTitle(QString());
  ShowStrength(mode != 0);
  PutValues();
  show();
  raise();
}

// Values of the outgoing kind are saved before the new ones replace them: going from mode 0 with
// size 20 to mode 1 writes 20 under S_C_I, then takes the new size and strength. A change between
// two nonzero modes writes nothing.
void CDlgAdoucir::SetMode(int mode, int dimension, int strength) {
  if (m_mode == 0 && mode != 0) {
    WriteProfileInt(kSection, "S_C_I", m_dimension);
    ShowStrength(true);
  } else if (m_mode != 0 && mode == 0) {
    WriteProfileInt(kSection, "S_DB_I", m_dimension);
    WriteProfileInt(kSection, "S_OB_I", m_strength);
    ShowStrength(false);
  }
  m_mode = mode;
  m_dimension = dimension;
  // Keeps the strength within the slider's range, so 12 becomes 9 and 0 becomes 3.
  m_strength = std::clamp(strength, 3, 9);
  PutValues();
  show();
}

void CDlgAdoucir::SetDimension(int value) {
  m_dimension = value;
  PutValues();
}

void CDlgAdoucir::SetStrength(int value) {
  m_strength = value;
  PutValues();
}

void CDlgAdoucir::SaveValues() const {
  if (m_mode != 0) {
    WriteProfileInt(kSection, "S_DB_I", m_dimension);
    WriteProfileInt(kSection, "S_OB_I", m_strength);
  } else {
    WriteProfileInt(kSection, "S_C_I", m_dimension);
  }
}

// reject() reaches this through the tool while the dialog's own code is still running, so deletion
// is put off to the event loop.
void CDlgAdoucir::SaveAndClose() {
  SaveValues();
  hide();
  deleteLater();
}

void CDlgAdoucir::ShowStrength(bool shown) {
  m_strengthGroup->setEnabled(shown);
  m_strengthGroup->setVisible(shown);
  adjustSize();
}

// setValue() emits valueChanged before it returns. The flag makes the handlers ignore that, so
// values put in by the program are not sent back to the tool as edits.
void CDlgAdoucir::PutValues() {
  m_filling = true;
  m_spin->setValue(m_dimension);
  m_slider->setValue(std::clamp(m_strength, 3, 9));
  m_filling = false;
}

// Restarts the tool in the window's own mode, so an edit made while another tool is current still
// applies to the mode shown.
void CDlgAdoucir::BringToolBack() {
  if (GetCurrentToolId() == kToolRetouch) return;
  SetCurrentTool(nullptr, nullptr, kToolRetouch, TRUE);
  if (SView* view = ActiveDrawingView()) RetouchTool().Start(view, m_mode);
}

void CDlgAdoucir::OnDimensionChange(int value) {
  BringToolBack();
  // Set after the tool is back, so a size put into the window during the restart cannot replace
  // the typed one.
  m_dimension = value;
  SToolCorrectVisual& tool = RetouchTool();
  if (tool.Mode() == SToolCorrectVisual::kSoften) {
    // Typing 1 gives the tool 3 while the box still shows 1, which lets the user go on to type 15.
    tool.SetDimension(std::max(3, m_dimension));  // the window keeps the value as typed
  } else {
    m_dimension = std::max(1, m_dimension);
    SView* view = ActiveDrawingView();
    auto draw = [&] {
      if (!view) return;
      if (std::unique_ptr<CDC> dc = view->CreateClientDC()) {
        view->OnPrepareDC(dc.get());
        tool.DrawSourceOutline(view, dc.get());
      }
    };
    // The first call draws the outline with the old radius and the second with the new one, so
    // SetRadius() has to stay between them.
    draw();
    tool.SetRadius(m_dimension);
    draw();
  }
  PutValues();
}

void CDlgAdoucir::OnStrengthReleased() {
  m_strength = m_slider->value();
  BringToolBack();
  RetouchTool().SetStrength(m_strength);
}

// QDialog::accept() is not called, as it would hide the window.
void CDlgAdoucir::accept() { BringToolBack(); }

void CDlgAdoucir::reject() {
  // The selection tool first: leaving, the retouch tool rubs its source
  // outline out, which it no longer can once closed (it forgets the source).
  SView* view = ActiveDrawingView();
  SetCurrentTool(view, nullptr, kToolSel, TRUE);
  RetouchTool().Close();  // saves the values and closes this window
}

void DeclareRetouchCommands() {
  Router().Declare(cmd::kImageRetouch);
  Router().Declare(cmd::kImageSoften);
  EnsureRasterToolsRegistered();
  // The PanelLink returned owns the new dialog, which may also have the main window as its Qt
  // parent; whichever goes first, PanelLink copes with the other.
  SToolCorrectVisual::s_makePanel = [](SView*) -> std::unique_ptr<RetouchPanel> {
    COstravineApp* app = COstravineApp::Instance();
    QWidget* parent = app ? static_cast<QWidget*>(app->MainFrame()) : nullptr;
    return std::make_unique<PanelLink>(new CDlgAdoucir(parent));
  };
}

void InstallRetouchCommands(CChildFrame* child) {
  if (!child || !child->DrawingView()) return;
  const std::pair<CommandId, int> commands[] = {{cmd::kImageRetouch, SToolCorrectVisual::kClone},
                                                {cmd::kImageSoften, SToolCorrectVisual::kSoften}};
  for (const auto& [id, mode] : commands) {
    // The mode is copied into the handler because the local table is gone once this function
    // returns.
    child->OnCommand(id, [child, m = mode] { StartRetouch(child, m); });
    child->OnUpdate(id, [child, m = mode](CmdUI& ui) {
      SViewWidget* w = child->DrawingView();
      SDoc* doc = w ? w->View().GetDocument() : nullptr;
      ui.Enable(doc && doc->HasBitmap());
      ui.SetCheck(GetCurrentToolId() == kToolRetouch && RetouchTool().Mode() == m);
    });
  }
}

}  // namespace pavrino::app
