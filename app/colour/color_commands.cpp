/*
 * Connects the colour windows and tools to the program: profile storage, file choosers, the active
 * drawing and the panels of the main window. InstallColorCommands keeps the main window in
 * g_frame, fills the service table and the program-wide hooks, then adds the main window's
 * commands; UninstallColorCommands clears those hooks again. The callbacks look up the active
 * window, the palette and the pen panel at the time of the call, because these come and go while
 * the hooks stay. Document windows get their own commands, and ColorWindowOpened brings the
 * palette window and a newly opened drawing into step.
 */
#include "app/colour/color_commands.h"

#include "view/color_profile.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QPainter>
#include <algorithm>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "color/color_profile.h"
#include "color/pen_defaults.h"
#include "color/pen_style_notice.h"
#include "color/print_colors.h"
#include "color/widgets/color_readout_window.h"
#include "color/widgets/color_services.h"
#include "color/widgets/gradient_editor.h"
#include "app/colour/palette_window.h"
#include "color/widgets/pen_brush_panel.h"
#include "document/doc.h"
#include "tools/tool_color.h"
#include "tools/tool_sel.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Not owned. It is set by InstallColorCommands and cleared by UninstallColorCommands, and the
// functions here that go through it test for null, so outside that span they do nothing or return
// null.
CMainFrame* g_frame = nullptr;

// The colour windows read and write the program's profile.
class ShellColorProfile : public ColorProfile {
 public:
  int GetInt(const char* s, const char* k, int def) override { return ProgramProfile().GetInt(s, k, def); }
  CString GetString(const char* s, const char* k, const char* def) override {
    // A null default is passed on as an empty string.
    return CString(ProgramProfile().GetString(s, k, def ? def : "").c_str());
  }
  void WriteInt(const char* s, const char* k, int v) override { ProgramProfile().WriteInt(s, k, v); }
  void WriteString(const char* s, const char* k, const CString& v) override {
    ProgramProfile().WriteString(s, k, v.GetString());
  }
};

CChildFrame* Active() { return g_frame ? g_frame->ActiveChild() : nullptr; }

// Null without a main window, an active window or a drawing view in it, so a caller has to test
// the result.
SView* ActiveView() {
  CChildFrame* child = Active();
  return child && child->DrawingView() ? &child->DrawingView()->View() : nullptr;
}

// The panel has no pointer of its own here; asking the main window by message id gives the current
// answer even after the user has closed it.
QWidget* PenPanel() { return g_frame ? g_frame->Panel(kMsgPenBrush) : nullptr; }

void TogglePenBrushPanel() {
  if (!g_frame) return;
  if (PenPanel()) {
    g_frame->ClosePanel(kMsgPenBrush);
    return;
  }
  g_frame->OpenPanel(kMsgPenBrush, [](QWidget* parent) { return new CSetupPenBrush(parent); });
}

QWidget* MakePaletteDock(QWidget* parent) {
  auto* dock = new QDockWidget(ColorText(92251), parent);
  // Qt's saveState and restoreState recognise a dock by its object name, so changing this string
  // would lose a stored position.
  dock->setObjectName("ColorPaletteDock");
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                    QDockWidget::DockWidgetFloatable);
  dock->setWidget(new CDlgColorSetting(dock));
  return dock;
}

// The static cast relies on the tool registered under this id being an SToolColGradient. A tool
// that is not found stays null through the cast, and the callers test for that.
SToolColGradient* GradientTool() { return static_cast<SToolColGradient*>(FindTool(kToolColGradient)); }

}  // namespace

// The program starts with a solid outline and no fill: a new shape is drawn
// hollow until the user picks a fill colour or a fill style. Only the two
// colours are remembered from one run to the next.
void LoadCurrentColors() {
  const Preferences& p = Prefs();
  CurrentPen.lopnColor = p.penColour;
  CurrentBrush.lbColor = p.brushColour;
  CurrentPen.lopnStyle = PS_SOLID;
  CurrentBrush.lbStyle = BS_NULL;
  CurrentBrush.lbHatch = 0;
  // The width comes from the preferences like the colours, but StoreCurrentColors writes just the
  // two colours back.
  CurrentPen.lopnWidth.x = p.currentPenWidth;
}

void StoreCurrentColors() {
  Preferences& p = Prefs();
  p.penColour = CurrentPen.lopnColor;
  p.brushColour = CurrentBrush.lbColor;
}

CDlgColorSetting* OpenPaletteWindow() {
  if (!g_frame) return nullptr;
  // The registered panel is the dock and the palette is the widget inside it, hence two casts; if
  // either fails the palette counts as not open.
  if (auto* dock = qobject_cast<QDockWidget*>(g_frame->Panel(kMsgColorPalette)))
    return dynamic_cast<CDlgColorSetting*>(dock->widget());
  return nullptr;
}

CDlgColorSetting* ShowPaletteWindow(CMainFrame* frame) {
  if (!frame) return nullptr;
  QWidget* dock = frame->OpenPanel(kMsgColorPalette, MakePaletteDock);
  // A dock that already exists may be hidden, as ColorWindowOpened leaves it when the setting says
  // so, therefore it is shown explicitly.
  if (dock) dock->show();
  return OpenPaletteWindow();
}

void ShowPenWidthsInNewUnit(int before) {
  if (CDlgColorSetting* palette = OpenPaletteWindow()) palette->ShowPenWidthInUnitAfter(before);
  // PenPanel may give null; dynamic_cast passes null through, so a closed panel is simply skipped.
  if (auto* panel = dynamic_cast<CSetupPenBrush*>(PenPanel())) panel->RefreshWidth();
}

void DeclareColorCommands() {
  for (CommandId id : {cmd::kToggleColorPalette, cmd::kColorReadout, cmd::kPenBrush, cmd::kPenBrushToggle,
                       cmd::kGradientTool, cmd::kEraseByColor, cmd::kApplyGradient, cmd::kGradientSetup})
    Router().Declare(id);
}

void InstallColorCommands(CMainFrame* frame) {
  g_frame = frame;
  // Static because SetColorProfile is given its address, which must stay valid after this function
  // returns.
  static ShellColorProfile profile;
  SetColorProfile(&profile);
  // With no folder configured, the palette folder set elsewhere is left alone.
  if (!Folders().palettes.empty()) SetPaletteFolder(Folders().palettes);
  EnsureToolsRegistered();
  InstallGradientEditor();

  ColorWindowServices& s = ColorServices();
  s.activeView = [] { return ActiveView(); };
  s.hasDocumentWindow = [] { return Active() != nullptr; };
  s.pushPalette = [](const std::vector<PalInfo>& palette) {
    if (SDoc* doc = DrawingOf(Active())) doc->OwnFrameBlock().SetPaletteInfo(palette);
  };
  // No value means the user cancelled and name is untouched. Otherwise the name goes out through
  // the reference and the returned bool tells whether the colour should join the palette.
  s.askColorName = [](QWidget* parent, QString& name) -> std::optional<bool> {
    CDlgGetString dlg(QString(), parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    name = dlg.Text();
    return dlg.AddToPalette();
  };
  s.choosePaletteFile = [](QWidget* parent, bool save) -> std::optional<std::filesystem::path> {
    const QString dir = QString::fromStdString(PaletteFolder().string());
    const QString filter = "Palette (*.pal)";
    const QString name = save ? QFileDialog::getSaveFileName(parent, ColorText(92205), dir + "/custom.pal", filter)
                              : QFileDialog::getOpenFileName(parent, ColorText(2382), dir, filter);
    if (name.isEmpty()) return std::nullopt;
    std::filesystem::path path(name.toStdString());
    // Only a name without an extension is completed: "reds" becomes "reds.pal", while "reds.txt"
    // stays as typed.
    if (save && path.extension().empty()) path += ".pal";
    return path;
  };
  s.chooseTextureFile = [](QWidget* parent, const std::filesystem::path& folder) -> std::optional<std::filesystem::path> {
    // The program's image folder serves as the starting point when the caller has none to suggest.
    const std::filesystem::path start = folder.empty() ? Folders().images : folder;
    const QString name = QFileDialog::getOpenFileName(
        parent, ColorText(2489), QString::fromStdString(start.string()),
        "Images (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif *.tga);;BMP (*.bmp);;PNG (*.png);;JPEG (*.jpg *.jpeg);;"
        "TIFF (*.tif *.tiff)");
    if (name.isEmpty()) return std::nullopt;
    return std::filesystem::path(name.toStdString());
  };
  s.paintFrame = [](QPainter& p, const QRect& r, int lines, int style) { CDialog3d::PaintFrame(p, r, lines, style); };
  s.postClose = [](unsigned message) {
    if (g_frame) g_frame->PostClosePanel(message);
  };
  s.togglePenBrushPanel = [] { TogglePenBrushPanel(); };
  // The palette's preview follows the active drawing's colour matching.
  s.monitorProfile = []() -> std::string {
    // An empty string covers both cases without a monitor profile: no active view, and colour
    // matching switched off for that view.
    const SView* view = ActiveView();
    if (!view) return {};
    const DeviceColorMatch device = PreviewColorMatchOf(*view);
    return device.on ? device.monitorProfile : std::string();
  };
  s.piercing = [] {
    if (g_frame) g_frame->PostCommand(33388);
  };
  // Hands out an address inside the active drawing's block, not a copy, so the result must not be
  // kept beyond that drawing's life. DrawingOf accepts the null that Active gives when no window
  // is open.
  SetActiveDocumentColorMap([]() -> const ColorMapPairs* {
    SDoc* doc = DrawingOf(Active());
    return doc ? &doc->OwnFrameBlock().ColorMap() : nullptr;
  });
  // Both windows are looked up on each notice instead of being captured, since either may have
  // been closed since the last one.
  CurrentPenStyleListener = [] {
    if (CDlgColorSetting* palette = OpenPaletteWindow()) palette->ShowCurrentPenStyle();
    if (auto* panel = dynamic_cast<CSetupPenBrush*>(PenPanel())) panel->ShowCurrentPenStyle();
  };
  SetSelectionChangedHook([](SView* view) {
    if (CDlgColorSetting* palette = OpenPaletteWindow()) {
      palette->ShowSelectionColors(view);
      palette->SyncPenWidthSlider();
    }
  });

  frame->SetColorPaletteFactory(MakePaletteDock);
  // The command and its check mark below both ask Panel, so they agree on what counts as open.
  frame->OnCommand(cmd::kToggleColorPalette, [frame] {
    if (frame->Panel(kMsgColorPalette))
      frame->PostClosePanel(kMsgColorPalette);
    else
      ShowPaletteWindow(frame);
  });
  frame->OnUpdate(cmd::kToggleColorPalette, [frame](CmdUI& ui) { ui.SetCheck(frame->Panel(kMsgColorPalette)); });
  frame->OnCommand(cmd::kDefaultBars, [frame] {
    frame->OnDefaultBars();
    // The palette goes to the right edge of the active view.
    ShowPaletteWindow(frame);
    if (auto* dock = qobject_cast<QDockWidget*>(frame->Panel(kMsgColorPalette))) {
      // The user may have left the palette floating; it is made a docked window again before being
      // placed at the right.
      dock->setFloating(false);
      frame->addDockWidget(Qt::RightDockWidgetArea, dock);
    }
  });
  frame->OnCommand(cmd::kColorReadout, [frame] {
    // This command opens the read-out but does not close it; a second call while it is open
    // changes nothing.
    if (frame->Panel(kMsgColorReadout)) return;
    frame->OpenPanel(kMsgColorReadout, [](QWidget* parent) {
      auto* readout = new CSeeCmyk(parent);
      readout->Open();
      return readout;
    });
  });
  frame->OnUpdate(cmd::kColorReadout, [frame](CmdUI& ui) { ui.SetCheck(frame->Panel(kMsgColorReadout)); });
  frame->OnCommand(cmd::kPenBrush, [frame] {
    // The test leaves TogglePenBrushPanel just its opening branch, so here the command opens the
    // panel, whereas kPenBrushToggle in a document window also closes it.
    if (!frame->Panel(kMsgPenBrush)) TogglePenBrushPanel();
  });
  frame->OnUpdate(cmd::kPenBrush, [frame](CmdUI& ui) { ui.SetCheck(frame->Panel(kMsgPenBrush)); });
}

// Has to run while the main window still exists, as the hooks reach it through the raw pointer
// g_frame. The command handlers added to the frame itself are not removed here.
void UninstallColorCommands() {
  CurrentPenStyleListener = nullptr;
  SetSelectionChangedHook(nullptr);
  SetActiveDocumentColorMap(nullptr);
  SetGradientEditor(nullptr);
  SetColorProfile(nullptr);
  // A fresh table drops all the services at once, so a service added in InstallColorCommands needs
  // no line of its own here.
  ColorServices() = ColorWindowServices();
  g_frame = nullptr;
}

void InstallDocumentColorCommands(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  ShellDocument& doc = child->Document();
  // Finds the view when a command runs, not when it is installed, and gives null if the window has
  // no drawing view at that moment.
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };
  doc.OnCommand(cmd::kPenBrushToggle, [] { TogglePenBrushPanel(); });
  doc.OnUpdate(cmd::kPenBrushToggle, [](CmdUI& ui) { ui.SetCheck(PenPanel() != nullptr); });
  doc.OnCommand(cmd::kGradientTool, [view] {
    SView* v = view();
    SetCurrentTool(v, nullptr, kToolColGradient, TRUE);
    SToolColGradient* tool = GradientTool();
    if (!tool || !v) return;
    // A selected gradient-filled shape lends its gradient to the editor.
    std::unique_ptr<SGradient> saved;
    // The first element that passes both tests supplies the gradient and ends the loop. Erased,
    // unselected, template, dimension and registre elements are passed over, as are shapes whose
    // fill mode is not 1 or that have no gradient.
    for (SElem* e : v->GetDocument()->m_elements) {
      auto* shape = dynamic_cast<EShape*>(e);
      if (e->m_erased || !e->IsSelected() || !shape || e->IsTemplate() || e->IsDimensionLines() || e->IsRegistre())
        continue;
      if (shape->m_fillMode != 1 || !shape->m_gradient) continue;
      // Copied before the next line replaces it, so that the tool's own gradient can be put back.
      // The shape's gradient is cloned as well, which keeps edits in the tool away from the shape.
      if (tool->Gradient()) saved.reset(tool->Gradient()->Clone());
      tool->SetGradient(std::unique_ptr<SGradient>(shape->m_gradient->Clone()));
      break;
    }
    // Any result but 1 restores the earlier gradient. When no shape lent one, saved is null and
    // the tool keeps what it has.
    if (tool->EditGradient(v) != 1 && saved) tool->SetGradient(std::move(saved));
  });
  doc.OnUpdate(cmd::kGradientTool, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolColGradient); });
  doc.OnCommand(cmd::kApplyGradient, [view] {
    if (SToolColGradient* tool = GradientTool()) tool->ApplyGradient(view());
  });
  doc.OnCommand(cmd::kGradientSetup, [view] {
    if (SToolColGradient* tool = GradientTool()) tool->EditGradient(view());
  });
  doc.OnCommand(cmd::kEraseByColor, [view] { SetCurrentTool(view(), nullptr, kToolEraseColor, TRUE); });
  doc.OnUpdate(cmd::kEraseByColor, [](CmdUI& ui) { ui.SetCheck(GetCurrentToolId() == kToolEraseColor); });
}

void ColorWindowOpened(CChildFrame* child, bool fromFile) {
  SDoc* doc = DrawingOf(child);
  if (!doc || !g_frame) return;
  CDlgColorSetting* palette = OpenPaletteWindow();
  if (!palette) {
    // Shown or hidden as the setting says (opening the panel writes it anew).
    const bool shown = ProgramProfile().GetInt("Preference", "ShowColorPalette", 1) != 0;
    g_frame->OpenPanel(kMsgColorPalette, MakePaletteDock);
    palette = OpenPaletteWindow();
    if (QWidget* dock = g_frame->Panel(kMsgColorPalette)) dock->setVisible(shown);
    if (!shown) ProgramProfile().WriteInt("Preference", "ShowColorPalette", 0);
  }
  if (!palette) return;
  CChildFrameBlock& block = doc->OwnFrameBlock();
  if (!fromFile) {
    // For a new drawing the palette window fills the block's palette from the profile, so the
    // count on the next line must be taken after this call.
    palette->LoadProfilePalette(block.m_palette);
    palette->SetBaseCount(static_cast<int>(block.m_palette.size()));
    return;
  }
  // A file may bring no palette; the built-in one is put into the drawing's block first, so
  // drawing and palette window start from the same colours.
  if (block.m_palette.empty()) CChildFrameBlock::FillBuiltInPalette(block.m_palette);
  palette->SetPalette(block.m_palette);
  // The fills of the drawing's shapes join the palette, as they do while a
  // drawing loads into a window that is already open.
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && dynamic_cast<EShape*>(e) && e->GetBrushStyle() != BS_NULL) palette->AddColorIfMissing(e->GetBrushColor());
}

}  // namespace pavrino::app
