#include "app/shell/view_service_commands.h"

#include <QProcess>
#include <QWidget>

#include "app/shell/child_frame.h"
#include "app/colour/color_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/texts.h"
#include "color/widgets/color_services.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/template.h"
#include "platform/message.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// "Aucune calculatrice n'a pu être lancée."
constexpr unsigned kStrNoCalculator = 33178001;

}  // namespace

QStringList CalculatorPrograms() {
  const QString chosen =
      QString::fromStdString(ProgramProfile().GetString("Settings", "Calculator", "")).trimmed();
  if (!chosen.isEmpty()) return {chosen};
  return {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"};
}

bool StartCalculator() {
  for (const QString& program : CalculatorPrograms())
    if (QProcess::startDetached(program, {})) return true;
  AfxMessageBox(CString::FromUtf8(AppText(kStrNoCalculator)), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void DeclareViewServiceCommands() {
  for (CommandId id : {cmd::kCloseInPlaceEditor, cmd::kPerformanceMode, cmd::kPaletteShowHide, cmd::kCalculator,
                       cmd::kClassifyLogos})
    Router().Declare(id);
}

void InstallViewServiceCommands(CChildFrame* child) {
  auto view = [child]() -> SView* { return child->DrawingView() ? &child->DrawingView()->View() : nullptr; };

  // The editor open over a text frame of a template closes, what it holds
  // going into the frame.
  child->OnCommand(cmd::kCloseInPlaceEditor, [view] {
    SView* v = view();
    SDoc* doc = v ? v->GetDocument() : nullptr;
    if (!doc) return;
    for (SElem* e : doc->m_elements)
      if (auto* frame = e->IsTemplate() ? dynamic_cast<CTemplate*>(e) : nullptr)
        if (frame->IsEditing()) frame->EndTextEdit(doc, v);
  });

  // One switch for every drawing; printing reads it.
  child->OnCommand(cmd::kPerformanceMode, [] { PerformanceMode = !PerformanceMode; });
  child->OnUpdate(cmd::kPerformanceMode, [](CmdUI& ui) { ui.SetCheck(PerformanceMode); });

  // The palette window: hidden when shown, shown again when hidden, made
  // when there is none. The setting remembers the last press: 1 when it
  // made the window, 0 otherwise.
  child->OnCommand(cmd::kPaletteShowHide, [child] {
    CMainFrame* frame = child->MainFrame();
    if (!frame) return;
    if (QWidget* palette = frame->Panel(kMsgColorPalette)) {
      ProgramProfile().WriteInt("Preference", "ShowColorPalette", 0);
      if (palette->isVisible()) {
        palette->hide();
      } else {
        palette->showNormal();
        palette->raise();
      }
      return;
    }
    ShowPaletteWindow(frame);  // records 1
  });
  child->OnUpdate(cmd::kPaletteShowHide, [child](CmdUI& ui) {
    CMainFrame* frame = child->MainFrame();
    ui.SetCheck(frame && frame->Panel(kMsgColorPalette) != nullptr);
  });

  child->OnCommand(cmd::kCalculator, [] { StartCalculator(); });

  // Never runs: its entry stays greyed.
  child->OnCommand(cmd::kClassifyLogos, [] {});
  child->OnUpdate(cmd::kClassifyLogos, [](CmdUI& ui) { ui.Enable(false); });
}

}  // namespace pavrino::app
