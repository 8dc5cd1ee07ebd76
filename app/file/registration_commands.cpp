/*
 * Places registration marks by gathering a page rectangle, an orientation and a mark size, then
 * handing them to the document. The family of the first cutter sets the size and can settle the
 * orientation by itself; otherwise the printer is asked. Both printer questions go through
 * replaceable functions.
 */
#include "app/file/registration_commands.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/file/print_commands.h"
#include "cutting/engine/plotter_library.h"
#include "document/doc.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

bool DefaultPrinterIsLandscape() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  return printer.pageLayout().orientation() == QPageLayout::Landscape;
}

bool ReadsMarksSideways(const std::string& family) { return family == "REFINE" || family == "SORVIC"; }

void AddRegistrationMarks(CChildFrame* child) {
  SViewWidget* widget = child->DrawingView();
  SDoc* doc = DrawingOf(child);
  if (!widget || !doc) return;
  SView& view = widget->View();
  // The printer's page; the drawing's page stands for it without a printer.
  if (PrinterPageQuery()) {
    const CRect printed = PrinterPageQuery()();
    // An empty answer leaves the view's earlier tile in use; the drawing's page comes in when that
    // is empty too. A tile found here stays in the view after the command.
    if (!printed.IsRectEmpty()) view.m_pageTile = printed;
  }
  CRect page = view.m_pageTile;
  if (page.IsRectEmpty()) page = CRect(0, 0, doc->m_pageWidth, doc->m_pageHeight);
  const std::string family = FirstCutterFamily();
  const bool sideways = ReadsMarksSideways(family);
  // A sideways family is landscape without the printer being asked: "REFINE" gives landscape true,
  // a last argument of false and marks of 6000.
  const bool landscape = sideways || (PrinterLandscapeQuery() && PrinterLandscapeQuery()());
  doc->AddRegistrationMarks(&view, RegistrationMarkSize(family), page, landscape, !sideways);
}

}  // namespace

std::function<bool()>& PrinterLandscapeQuery() {
  static std::function<bool()> query = DefaultPrinterIsLandscape;
  return query;
}

std::string FirstCutterFamily() {
  const std::string folder = Folders().program.string();
  cutting::PInformation record;
  // No plotter and a failed read both end in the empty family, for which RegistrationMarkSize
  // gives 8000.
  if (cutting::GetNbPlotter(folder) > 0 && cutting::GetPlotterInfo(folder, 0, &record)) return record[16];
  return {};
}

int RegistrationMarkSize(const std::string& family) { return ReadsMarksSideways(family) ? 6000 : 8000; }

void DeclareRegistrationCommands() { Router().Declare(cmd::kRegistrationMarks); }

void InstallRegistrationCommands(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  child->Document().OnCommand(cmd::kRegistrationMarks, [child] { AddRegistrationMarks(child); });
  child->Document().OnUpdate(cmd::kRegistrationMarks, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace pavrino::app
