// Printing from the File menu: the print dialog (printer or file, page range
// of the poster, the selection when there is one) and the print itself; the
// printer page shown on the drawing (Display menu).
#pragma once

#include <functional>

#include "app/shell/command_router.h"
#include "platform/gfx/dc.h"
#include "view/print_job.h"

class QPageLayout;
class QPrinter;
class QWidget;
class SDoc;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kFilePrintPreview = 57609;
inline constexpr CommandId kShowPrinterPage = 33056;
}  // namespace cmd

struct PrintRequest {
  PrinterSetup setup;
  printing::PrintOptions options;
};

// Asks where and what to print; false when cancelled. Tests put their own.
using PrintChooser = std::function<bool(QWidget* parent, bool hasSelection, PrintRequest& request)>;
PrintChooser& PrintDialogHook();

// The program's printer: the printer or file, paper and orientation that
// File > Print setup chose. The print windows (Print, Fit and print, the
// preview) start from it, and what the user chooses in them stays for the
// next one.
QPrinter& ProgramPrinter();
// Print setup chose the program's printer: from then on the printer page
// shown on the drawing (Display menu) is its page, no longer the default
// printer's.
void ProgramPrinterChosen();
// The set-up a print job takes from a printer as its print window left it.
void SetupFromPrinter(const QPrinter& printer, PrinterSetup& setup);
// Tells the user that nothing could be printed on the set-up's printer or
// file.
void TellPrintFailed(const PrinterSetup& setup);
// Tells the user that the pages printed without the drawing's shadows.
void TellEffectsLeftOut();

// The printable area of the printer's first page in document units (left,
// bottom, right, top), the paper's lower-left corner at the document's
// origin: where a drawing inside it prints at its real size. The printer
// Print setup chose, else the default printer; empty without either. Tests
// put their own.
std::function<CRect()>& PrinterPageQuery();
// The same for a page layout on a printer of the resolution (dots per inch),
// in the printer's whole pixels as the print takes them; empty when it has
// no printable area.
CRect PrintedPageTile(const QPageLayout& layout, int resolution);

// Paints the pages on a preview's printer at the resolution; how many.
int PaintPreview(SDoc& doc, QPrinter& printer, const printing::PrintOptions& options, double dpi);

void DeclarePrintCommands();
void InstallPrintCommands(CChildFrame* child);

}  // namespace pavrino::app
