/*
 * Ties each command of a table to one routine, RunSheet, which opens the preference sheet at the
 * page paired with the command. The sheet writes the preferences itself; after OK the page size,
 * colour and format go from the sheet to the document of the frame's view. ApplySettingsToWindows
 * then carries the preferences to the open windows, and it also runs while the sheet is up,
 * through the displayChanged callback.
 */
#include "app/settings/preference_commands.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "app/colour/color_commands.h"
#include "app/edit/transform_commands.h"
#include "app/effects/property_sheet.h"
#include "app/path/bridge_dialog.h"
#include "app/path/contour_panel.h"
#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "view/selection_attributes.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Paper size and resolution are in the dots of the same printer, so a caller can divide one by the
// other to get inches. An empty paper rectangle counts as failure, although the fields are already
// filled by then.
bool QueryPrinter(PrinterPaper& out) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  out.physicalWidth = paper.width();
  out.physicalHeight = paper.height();
  out.logPixelsX = printer.resolution();
  return paper.width() > 0 && paper.height() > 0;
}

void RunSheet(CChildFrame* child, int page, CommandId id) {
  SViewWidget* widget = child->DrawingView();
  if (!widget) return;
  SView& view = widget->View();
  SDoc* doc = view.GetDocument();
  if (!doc) return;
  // Read before the sheet opens, because a click on a unit there changes Prefs().displayUnit at
  // once and the old unit is needed further down.
  const int unitBefore = Prefs().displayUnit;
  CPreferenceSheet sheet(view.ToDisplayUnit(doc->m_pageWidth), view.ToDisplayUnit(doc->m_pageHeight),
                         doc->m_pageColor, doc->m_pageFormat, child->window());
  sheet.displayChanged = [] { ApplySettingsToWindows(); };
  sheet.SetActivePage(page);
  const bool ok = sheet.exec() == QDialog::Accepted;
  // Needed after Cancel too: the sheet then puts the old unit back, and the windows must follow.
  ApplySettingsToWindows();
  if (ok) {
    if (sheet.PageColour() != doc->m_pageColor) {
      GetSelectionAttributes().SetPageColor(view, sheet.PageColour());
      doc->SetModified(TRUE);
    }
    int w = static_cast<int>(std::trunc(view.FromDisplayUnit(sheet.PageWidth())));
    int h = static_cast<int>(std::trunc(view.FromDisplayUnit(sheet.PageHeight())));
    int format = sheet.PageFormat();
    if (Prefs().pageFollowsPrinter) {
      PrinterPaper paper;
      if (DefaultPrinterPaperQuery() && DefaultPrinterPaperQuery()(paper)) {
        const double dpi = paper.logPixelsX > 0 ? paper.logPixelsX : 100;
        // Document sizes are ten-thousandths of an inch: 5100 dots at 600 per inch are 8.5 inches,
        // or 85000.
        w = static_cast<int>(paper.physicalWidth / dpi * 10000.0);
        h = static_cast<int>(paper.physicalHeight / dpi * 10000.0);
        format = 0;
      }
    }
    if (w != doc->m_pageWidth || h != doc->m_pageHeight) child->Document().SetPageSize(w, h);
    doc->m_pageFormat = format;
    if (Prefs().displayUnit != unitBefore) {
      child->DrawRulers();
      ShowPenWidthsInNewUnit(unitBefore);
      if (CMyPropertySheet* effects = PropertySheet(child->MainFrame()); effects && effects->Contour())
        effects->Contour()->ShowLengthsInUnitAfter(unitBefore);
      ShowBridgeWidthInDisplayUnit();
    }
    if (id == cmd::kConfigUnit && Prefs().precision < 0) Prefs().precision = 0;
  }
  // The page command fits the page in the view whichever button closed the sheet.
  if (id == cmd::kConfigPage) view.OnZoomAllWithPage();
  view.InvalidateArea(nullptr, TRUE);
}

constexpr std::pair<CommandId, int> kEntries[] = {{cmd::kPreferences, kPrefDocument},
                                                   {cmd::kConfigGrid, kPrefDocument},
                                                   {cmd::kConfigPage, kPrefUnitPage},
                                                   {cmd::kConfigUnit, kPrefUnitPage},
                                                   {cmd::kConfigSnap, kPrefSnap}};

}  // namespace

std::function<bool(PrinterPaper&)>& DefaultPrinterPaperQuery() {
  static std::function<bool(PrinterPaper&)> query = QueryPrinter;
  return query;
}

void DeclarePreferenceCommands() {
  for (const auto& [id, page] : kEntries) Router().Declare(id);
}

void InstallPreferenceCommands(CChildFrame* child) {
  for (const auto& [id, page] : kEntries) {
    // Plain copies for the lambda, since C++17 does not let one capture a structured binding.
    const CommandId command = id;
    const int p = page;
    child->OnCommand(command, [child, p, command] { RunSheet(child, p, command); });
    child->OnUpdate(command, [child](CmdUI& ui) { ui.Enable(child->DrawingView() != nullptr); });
  }
}

void ApplySettingsToWindows() {
  ApplyDocumentSettings();
  COstravineApp* app = COstravineApp::Instance();
  // Without a main frame there are no windows to update, though the settings above are already
  // applied.
  if (!app || !app->MainFrame()) return;
  for (CChildFrame* c : app->MainFrame()->Children()) {
    c->DrawRulers();
    SViewWidget* w = c->DrawingView();
    if (!w) continue;
    if (SDoc* d = w->View().GetDocument()) d->TrimUndoHistory();
    w->View().InvalidateArea(nullptr, TRUE);
  }
  TransformDisplayChanged(*app->MainFrame());
}

}  // namespace pavrino::app
