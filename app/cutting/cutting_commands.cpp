#include "app/cutting/cutting_commands.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shell/app_settings.h"
#include "app/shell/child_frame.h"
#include "app/help/help_commands.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "app/text/text_commands.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engraving/engrave_fill.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/cut_warnings.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "cutting/widgets/engraver_dialog.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "fonts/element_contour.h"
#include "platform/strings.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr int kSelectionTool = 1;
constexpr int kHelpCuttingPanel = 1;  // the help page's context of the panel

bool SetupCutterCommand(QWidget* parent);
constexpr int kDistortionTool = 33;

void OpenCuttingPanel(CChildFrame* child) {
  CMainFrame* frame = child->MainFrame();
  SViewWidget* w = child->DrawingView();
  SDoc* doc = w ? w->View().GetDocument() : nullptr;
  if (frame == nullptr || doc == nullptr) return;
  // A panel still open gives its drawing back before the new one opens.
  CloseCuttingPanel(frame);
  cutting::CutEnvironment& env0 = cutting::CutEnv();
  env0.programFolder = Folders().program.string();
  // Thick pens and pictures: the user is warned first (and may stop).
  if (!cutting::WarnBeforeCutting(frame, doc->GetMaxSelectedPathWidth(), doc->HasBitmap())) return;
  cutting::LoadPortDevices();
  {
    auto dc = w->View().CreateClientDC();
    SetCurrentTool(&w->View(), dc.get(), kSelectionTool, TRUE);
  }
  cutting::CutEnvironment& env = cutting::CutEnv();
  env.programFolder = Folders().program.string();
  // The engine's messages are taken in the program's language as they are
  // shown, so a change of language while the panel is open reaches them.
  env.language.clear();
  // The panel shows and reads its lengths (the job's size, the material
  // width, the panels) in the display unit of the view and the status bar,
  // and its jobs take it; an unknown unit counts as inches.
  env.unitMode = g_displayUnit >= 0 && g_displayUnit <= 5 ? g_displayUnit : 1;
  QPointer<SViewWidget> view(w);
  QPointer<CChildFrame> owner(child);
  frame->OpenPanel(kMsgCuttingPanel, [doc, view, owner](QWidget* parent) {
    auto* panel = new cutting::CColorCutDialog(doc, [view] {
      if (view) view->RedrawAll();
    }, parent);
    // "Plotter setting": the view's cutter set-up command.
    panel->onPlotterSetting = [panel] { return SetupCutterCommand(panel); };
    // "Flat Glass" opens its window over the drawing's view.
    panel->flatGlassParent = view.data();
    // "Aide": the help page at the cutting panel's part.
    panel->onHelp = [] { OpenHelp(kHelpCuttingPanel); };
    panel->onZoom = [view](unsigned button) {
      if (!view) return;
      SView& v = view->View();
      if (button == cutting::kIdcZoomIn) v.OnZoomInStep();
      if (button == cutting::kIdcZoomOut) v.ZoomOutStep();
      if (button == cutting::kIdcZoomAll) v.OnZoomAll();
      view->RedrawAll();
    };
    // Closing by its own buttons deletes the window, which frees the slot.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A cutting station opens its panel again once the user closed it.
    panel->onReturned = [owner] {
      if (!cutting::CutEnv().cutStationMode || !owner) return;
      QTimer::singleShot(0, owner.data(), [owner] {
        if (owner) OpenCuttingPanel(owner.data());
      });
    };
    // The drawing's window closed under the panel: its document is gone.
    if (view) {
      QObject::connect(view.data(), &QObject::destroyed, panel, [panel] {
        panel->Panel().Detach();
        panel->close();
      });
      // The weeding frame and the panel grid over the drawing while open.
      SViewWidget* w = view.data();
      w->SetOverlay([panel, w](CDC* dc) { panel->DrawOverlay(dc, w->View()); });
      QObject::connect(panel, &QObject::destroyed, w, [view] {
        if (!view) return;
        view->SetOverlay(nullptr);
        view->RedrawAll();
      });
    }
    return panel;
  });
  // No usable cutter: the panel goes again (it held nothing of the drawing)
  // and the cutter set-up opens instead.
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(frame->Panel(kMsgCuttingPanel));
  if (panel != nullptr && !panel->Ready()) {
    CloseCuttingPanel(frame);
    {
      auto dc = w->View().CreateClientDC();
      SetCurrentTool(&w->View(), dc.get(), kSelectionTool, TRUE);
    }
    SetupCutterCommand(child);
  }
  w->RedrawAll();
}

constexpr CommandId kSetupCutter = 33006;

// "Configuration > Découpeur": the installed models, their ports and devices.
bool SetupCutterCommand(QWidget* parent) {
  cutting::CutEnv().programFolder = Folders().program.string();
  cutting::CSetupPlotter dlg(cutting::CutEnv().programFolder, parent);
  return dlg.exec() == QDialog::Accepted;
}

constexpr CommandId kEngraveInside = 33116;
constexpr unsigned kStrInitialisation = 2527;  // "Initialisation"

// The island rings' progress, in the program's progress box; its cancel
// button stops the rings (those made stay).
class RingProgress : public fonts::PocketProgress {
 public:
  explicit RingProgress(QWidget* owner) : progress_(owner) {}
  void Begin(int upper) override { open_ = progress_.Open(kStrInitialisation, 0, upper); }
  bool Step() override {
    if (!open_) return true;
    progress_.Step();
    return !progress_.PollCancel();
  }
  void End() override {
    progress_.Close();
    open_ = false;
  }

 private:
  QtOperationProgress progress_;
  bool open_ = false;
};
constexpr CommandId kEngraveOutside = 33117;

constexpr CommandId kEngraveBarFill = 33380;
constexpr CommandId kEngraveMale = 33381;
constexpr CommandId kEngraveFemale = 33382;

// The engraving fills of the selection, set up in their dialog:
// "Gravure > Interieur / Exterieur" (the fill dialog), "MALE" (outside the
// outlines) and "FEMALE" (inside), whose dialog has no fill part and whose
// fill is contours only at the tool's radius, with the clean-up cut.
void EngraveCommand(CChildFrame* child, CommandId command) {
  SViewWidget* w = child->DrawingView();
  SDoc* doc = w ? w->View().GetDocument() : nullptr;
  if (doc == nullptr) return;
  SView& view = w->View();
  // The contour colours offered: the drawing's own, black first.
  std::vector<COLORREF> palette{0};
  doc->CollectDrawingColors(palette, 0, 0);
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  cutting::CutEnv().programFolder = Folders().program.string();
  // The dialog's lengths and depth are in the display unit, as the
  // cutting panel's.
  cutting::CutEnv().unitMode = g_displayUnit >= 0 && g_displayUnit <= 5 ? g_displayUnit : 1;
  const int mode = command == kEngraveMale ? 1 : command == kEngraveFemale ? 2 : 0;
  cutting::Engraver dlg(mode, palette, child);
  if (dlg.exec() != QDialog::Accepted) return;
  auto toDoc = [&view](double value) { return static_cast<int>(std::lround(view.FromDisplayUnit(value))); };
  const int tool = toDoc(dlg.m_toolSize);
  const int cleanUp = dlg.m_useCleanFlange ? toDoc(dlg.m_cleanUpValue) : 0;
  // The wait cursor while the fill is built, taken away on every way out.
  struct Waiting {
    Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Waiting() { QApplication::restoreOverrideCursor(); }
  } waiting;
  view.RemoveTracker();
  // Selected texts are converted into paths before the contours are made.
  cutting::EngraveFillHooks hooks;
  hooks.convertTexts = [&view] { ConvertTextToPaths(view, false); };
  RingProgress rings(child);
  hooks.progress = &rings;
  int made = 0;
  if (mode != 0) {
    made = cutting::EngraveFill(*doc, mode == 1 ? 1 : 0, toDoc(dlg.m_toolSize / 2.0), cleanUp, 0, dlg.m_depth,
                                dlg.m_passes, dlg.m_color, hooks);
  } else if (command == kEngraveOutside) {
    made = cutting::EngraveFill(*doc, 1, toDoc(dlg.m_toolSize / 2), 0, dlg.m_fillStyle, dlg.m_depth, dlg.m_passes,
                                dlg.m_color, hooks);
  } else if (dlg.m_useOriginalPath && tool != 0) {
    made = cutting::EngraveFillOriginalPath(*doc, 0, tool / 2, 1);
  } else {
    const int spacing = dlg.m_useFillOverlap ? static_cast<int>(tool - tool * dlg.m_overlapPercent / 100) : tool;
    made = cutting::EngraveFill(*doc, 0, spacing, cleanUp, dlg.m_fillStyle, dlg.m_depth, dlg.m_passes, dlg.m_color,
                                hooks);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  view.RebuildTracker();
  if (made) doc->SetModifiedFlag(TRUE);
  w->RedrawAll();
}

}  // namespace

void DeclareCuttingCommands() {
  Router().Declare(cmd::kCutPanel);
  Router().Declare(kEngraveInside);
  Router().Declare(kSetupCutter);
  Router().Declare(kEngraveOutside);
  Router().Declare(kEngraveMale);
  Router().Declare(kEngraveFemale);
  Router().Declare(kEngraveBarFill);
}

void InstallCuttingCommands(CChildFrame* child) {
  if (child->DrawingView() == nullptr) return;
  auto selection = [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    SDoc* doc = w ? w->View().GetDocument() : nullptr;
    ui.Enable(doc && doc->HasSelection());
  };
  child->OnCommand(kSetupCutter, [child] {
    // A cancelled set-up changes nothing: the cutting panel left open keeps
    // what the user set on it. Otherwise it shows and uses the cutters as
    // now set up.
    if (!SetupCutterCommand(child)) return;
    CMainFrame* frame = child->MainFrame();
    if (auto* panel = dynamic_cast<cutting::CColorCutDialog*>(frame ? frame->Panel(kMsgCuttingPanel) : nullptr))
      panel->FollowCutterSetup();
  });
  child->OnUpdate(kSetupCutter, [](CmdUI& ui) { ui.Enable(true); });
  auto pathSelected = [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    SDoc* doc = w ? w->View().GetDocument() : nullptr;
    ui.Enable(doc && doc->IsPathSelected());
  };
  child->OnCommand(kEngraveInside, [child] { EngraveCommand(child, kEngraveInside); });
  child->OnUpdate(kEngraveInside, selection);
  child->OnCommand(kEngraveOutside, [child] { EngraveCommand(child, kEngraveOutside); });
  child->OnUpdate(kEngraveOutside, selection);
  for (CommandId id : {kEngraveMale, kEngraveFemale}) {
    child->OnCommand(id, [child, id] { EngraveCommand(child, id); });
    child->OnUpdate(id, pathSelected);
  }
  // "Fill" of the engraving bar: the inside fill of the Path menu, offered
  // only while a path is selected.
  child->OnCommand(kEngraveBarFill, [child] { EngraveCommand(child, kEngraveInside); });
  child->OnUpdate(kEngraveBarFill, pathSelected);
  child->OnCommand(cmd::kCutPanel, [child] { OpenCuttingPanel(child); });
  child->OnUpdate(cmd::kCutPanel, [child](CmdUI& ui) {
    CMainFrame* frame = child->MainFrame();
    const bool open = frame && frame->Panel(kMsgCuttingPanel);
    ui.SetCheck(open);
    if (!open) return;
    // A tool that does not belong to cutting closes the panel: the drawing
    // comes back and the selection tool stays current.
    const int tool = GetCurrentToolId();
    if (tool == kSelectionTool || tool == kDistortionTool) return;
    CloseCuttingPanel(frame);
    ui.SetCheck(false);
    if (SViewWidget* w = child->DrawingView()) {
      auto dc = w->View().CreateClientDC();
      SetCurrentTool(&w->View(), dc.get(), kSelectionTool, TRUE);
      w->RedrawAll();
    }
  });
}

void ReadCuttingStationSetting() {
  cutting::CutEnv().cutStationMode = cutting::CutEnv().ProfileInt("Cut", "Station", 0) == 1;
}

void OpenCuttingStation(CMainFrame* frame) {
  if (!cutting::CutEnv().cutStationMode || frame == nullptr) return;
  if (CChildFrame* child = frame->ActiveChild()) OpenCuttingPanel(child);
}

void CloseCuttingPanel(CMainFrame* frame) {
  if (frame == nullptr || frame->Panel(kMsgCuttingPanel) == nullptr) return;
  frame->ClosePanel(kMsgCuttingPanel);
}

}  // namespace pavrino::app
