/*
 * Connects a drawing window to the logo library. InstallLogoCommands binds the two commands of a
 * child window to OnImportLogo, which runs the modal logo window on the view and inserts the logo
 * chosen into the drawing. ChooseLogoFromLibrary runs the same window but hands back a clone and
 * leaves the document alone. The logo window works on shared state (the current logo folder, the
 * display switch, global drawing flags), so both paths save that state first and put it back
 * afterwards.
 */
#include "app/logos/logo_commands.h"

#include <QApplication>

#include <filesystem>
#include <map>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/logos/logo_window.h"
#include "document/doc.h"
#include "document/services.h"
#include "elements/display_settings.h"
#include "geometry/helpers.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Makes the program folder the current directory, creating it when missing.
void EnterProgramFolder() {
  EnsureDirectory(CStringFromPath(Folders().program));
  std::error_code ec;
  std::filesystem::current_path(Folders().program, ec);
}

// The settings the window's previews and group files would disturb, kept
// for the time of the window and put back after it, whatever happened.
class LogoWindowSettings {
 public:
  // The initialisers copy the old values before the body overwrites any of them. The page flag,
  // folder and display switch are saved without being changed here, because the zoom and the
  // window run while this object lives.
  explicit LogoWindowSettings(SView* view)
      : view_(view),
        outline_(WireframeMode),
        embedFonts_(g_embedFonts),
        directions_(view->m_showDirections),
        construction_(view->m_showConstruction),
        page_(view->m_showPage),
        folder_(logos::CurrentLogoFolder()),
        displaySwitch_(logos::LogoDisplaySwitch()) {
    WireframeMode = false;
    g_embedFonts = 0;
    view->m_showDirections = 0;
    view->m_showConstruction = 0;
  }
  ~LogoWindowSettings() {
    view_->m_showConstruction = construction_;
    WireframeMode = outline_;
    g_embedFonts = embedFonts_;
    view_->m_showPage = page_;
    logos::CurrentLogoFolder() = folder_;
    logos::LogoDisplaySwitch() = displaySwitch_;
    view_->m_showDirections = directions_;
  }

 private:
  SView* view_;
  bool outline_;
  int embedFonts_;
  int directions_, construction_, page_;
  std::filesystem::path folder_;
  int displaySwitch_;
};

void OnImportLogo(CChildFrame* child, bool openSearch) {
  SDoc* doc = DrawingOf(child);
  SViewWidget* widget = child->DrawingView();
  if (!doc || !widget) return;
  SView& view = widget->View();
  // Built before the zoom, so the page flag kept is the one from before it, and restored on each
  // way out of the function.
  LogoWindowSettings keep(&view);
  view.OnZoomAllWithPage();
  EnterProgramFolder();
  {
    // The inner block destroys the dialog before the program folder is entered again and before
    // the saved settings return.
    CDlgNewLogo dlg(nullptr, &view, logos::CurrentLogoFolder());
    dlg.m_openSearch = openSearch ? 1 : 0;
    if (dlg.exec() == QDialog::Accepted) {
      if (dlg.m_chosenLogo >= 0 && dlg.m_pLogo) {
        doc->DeselectAll(&view);
        // The insertion must stay between HoldElements and MergeHeldElements. The group is freed
        // only after it, since the logo is inserted from that group.
        doc->HoldElements();
        dlg.m_pLogo->InsertLogoIntoDocument(dlg.m_page, dlg.m_chosenLogo, doc);
        dlg.FreeGroup(0);
        doc->MergeHeldElements(1, nullptr);
        SetCurrentTool(&view, nullptr, kToolMan, TRUE);
      }
      widget->RedrawAll();
      if (CommandTarget* target = child->ViewTarget()) target->Execute(kCmdSelectionTool);
    }
    widget->RedrawAll();
  }
  EnterProgramFolder();
}

}  // namespace

void InitLogoCommands() { logos::InitLogoLibrary(Folders().pictures); }

void DeclareLogoCommands() {
  Router().Declare(kCmdImportLogo);
  Router().Declare(kCmdLogoSearch);
}

// The handlers keep the child as a plain pointer, so they must not run once it is destroyed. A
// window without a drawing or a view gets no handlers.
void InstallLogoCommands(CChildFrame* child) {
  if (!DrawingOf(child) || !child->DrawingView()) return;
  ShellDocument& doc = child->Document();
  doc.OnCommand(kCmdImportLogo, [child] { OnImportLogo(child, false); });
  doc.OnCommand(kCmdLogoSearch, [child] { OnImportLogo(child, true); });
}

SElem* ChooseLogoFromLibrary(ElemView* view) {
  auto* sview = dynamic_cast<SView*>(view);
  const std::filesystem::path folder = logos::CurrentLogoFolder();
  const int displaySwitch = logos::LogoDisplaySwitch();
  SElem* result = nullptr;
  {
    CDlgNewLogo dlg(nullptr, sview, folder);
    if (dlg.exec() == QDialog::Accepted && dlg.m_chosenLogo >= 0) {
      // The group shown is the one chosen from (the window puts the shared
      // folder back to its start before it closes, so its path may no longer
      // lead to that group).
      std::unique_ptr<CLogo> loaded;
      CLogo* group = dlg.m_pLogo;
      // Only a group read here goes into the unique_ptr; the dialog's own group is borrowed. The
      // clone is taken while either is still alive.
      if (!group) {
        loaded.reset(CLogo::CLogoLoadAll(dlg.GetGroupPath()));
        group = loaded.get();
      }
      if (group)
        if (SElem* logo = group->find(dlg.m_page, dlg.m_chosenLogo)) result = logo->Clone();
    }
  }
  logos::CurrentLogoFolder() = folder;
  logos::LogoDisplaySwitch() = displaySwitch;
  return result;
}

}  // namespace pavrino::app
