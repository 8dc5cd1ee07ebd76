// Logo window: printing. While a group's logos are shown, the logos marked in
// validation are printed, each as a print job of its own and in as many
// copies as marked, fitted and centred on the page or at their real size
// over as many pages as they need. In the group list the selected group's
// catalogue is printed, twenty logos a page.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cmath>

#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_window.h"
#include "app/file/print_commands.h"
#include "document/doc.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/gfx/dc.h"
#include "view/print_job.h"
#include "view/view.h"

namespace pavrino::app {

using namespace logo_edit;

namespace {

constexpr int kCatalogueLogosPerPage = 20;

// An element rectangle (left, bottom, right, top with y upward) put in order.
struct Box {
  int left, bottom, right, top;
};
Box BoxOf(const CRect& r) {
  // Element rectangles keep the bottom in the rectangle's top field.
  return Box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
}

// The document's logo drawn on one page with the document origin at the
// top left corner of the printable area, y upward.
void DrawLogoPage(SDoc& doc, CPrinterDC& dc, double dpi) {
  if (dc.StartPage() <= 0) return;
  printing::PageMapping m;
  m.unitsPerPixel = 10000.0 / dpi;
  m.originX = 0;
  m.originY = 0;
  printing::DrawPage(doc, dc, m, false);
  dc.EndPage();
}

// The file of one logo's job when printing goes to a file: each job is a
// document of its own, so each gets its own file beside the one chosen.
std::string JobFile(const std::string& chosen, int logo) {
  if (chosen.empty()) return chosen;
  const QFileInfo f(QString::fromStdString(chosen));
  const QString suffix = f.suffix().isEmpty() ? QString("pdf") : f.suffix();
  return f.dir().filePath(QString("%1-%2.%3").arg(f.completeBaseName()).arg(logo).arg(suffix)).toStdString();
}

void PrintOneLogo(CDlgNewLogo& w, SDoc& doc, const PrinterSetup& base, int logo, int copies, bool fit) {
  PrinterSetup setup = base;
  const CString name = w.m_groupLabel + CString(" ") + CString(std::to_string(logo));
  setup.documentName = name.ToUtf8();
  setup.pdfFile = JobFile(base.pdfFile, logo);
  CPrinterDC dc;
  if (!dc.Create(setup)) return;
  const int started = dc.StartDoc(setup.documentName.c_str());
  const int page = (logo + logos::LOGOS_PER_PAGE - 1) / logos::LOGOS_PER_PAGE;
  const int place = logo - (page - 1) * logos::LOGOS_PER_PAGE;
  const int undoStep = doc.m_undoStep;
  const auto undoLabels = doc.m_undoLabels;
  w.m_pLogo->InsertLogoIntoDocument(page, place, &doc);
  const double dpi = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
  const double W = dc.GetDeviceCaps(HORZSIZE) * 10000.0 / 25.4;
  const double H = dc.GetDeviceCaps(VERTSIZE) * 10000.0 / 25.4;
  if (started > 0 && !doc.m_elements.empty()) {
    Box b = BoxOf(doc.GetDocumentBounds(true, true));
    if (fit) {
      const double bw = b.right - b.left, bh = b.top - b.bottom;
      if (bw > 0 && bh > 0) {
        const double factor = std::min(W / bw, H / bh);
        doc.ScaleAllElements(factor, b.left, b.bottom, true);
        doc.MoveAllElements(b.left, b.bottom, 0, 0, true);
      }
      b = BoxOf(doc.GetDocumentBounds(true, true));
      const int cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
      doc.MoveAllElements(cx, cy, static_cast<int>(W) / 2, -static_cast<int>(H) / 2, true);
      for (int c = 0; c < copies; ++c) DrawLogoPage(doc, dc, dpi);
    } else {
      const double X = dc.GetDeviceCaps(PHYSICALOFFSETX) / dpi * 10000.0;
      const double Y = dc.GetDeviceCaps(PHYSICALOFFSETY) / dpi * 10000.0;
      const double P = dc.GetDeviceCaps(PHYSICALHEIGHT) / dpi * 10000.0;
      // The printable tile: x from X to X + W, y from P - (Y + H) to P - Y.
      const int tw = std::max(1, static_cast<int>(X + W) - static_cast<int>(X));
      const int th = std::max(1, static_cast<int>(P - Y) - static_cast<int>(P - (Y + H)));
      if (b.left < 0 || b.bottom < 0) {
        doc.MoveAllElements(b.left, b.bottom, 0, 0, true);
        b = BoxOf(doc.GetDocumentBounds(true, true));
      }
      const int columns = std::max(1, static_cast<int>(std::ceil(std::abs(b.right) / static_cast<double>(tw))));
      const int rows = std::max(1, static_cast<int>(std::ceil(std::abs(b.top) / static_cast<double>(th))));
      for (int copy = 0; copy < copies; ++copy) {
        for (int r = 1; r <= rows; ++r) {
          for (int c = 0; c < columns; ++c) {
            doc.MoveAllElements(0, 0, -c * tw, -r * th, true);
            DrawLogoPage(doc, dc, dpi);
            doc.MoveAllElements(0, 0, c * tw, r * th, true);
          }
        }
      }
    }
  }
  for (SElem* e : doc.m_elements) delete e;
  doc.m_elements.clear();
  doc.m_undoStep = undoStep;
  doc.m_undoLabels = undoLabels;
  dc.EndDoc();
}

}  // namespace

void CDlgNewLogo::OnPrintLogos() {
  SDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (!m_viewingGroup) {
    // The catalogue of the group chosen in the list.
    const std::filesystem::path path = GetGroupPath();
    if (path.empty()) {
      InvalidateLogoArea();
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    delete m_pLogo;
    m_pLogo = new CLogo;
    int ok = 0, pages = 0;
    m_pLogo->CLogoLoad(path, &ok, &pages, -1);
    QApplication::restoreOverrideCursor();
    const int logos = ok ? m_pLogo->GetLogoCount() : 0;
    if (logos > 0) {
      const int pageCount = (logos + kCatalogueLogosPerPage - 1) / kCatalogueLogosPerPage;
      PrintRequest request;
      request.options.fromPage = 1;
      request.options.toPage = pageCount;
      if (PrintDialogHook() && PrintDialogHook()(this, false, request)) {
        const int first = std::clamp(request.options.fromPage, 1, pageCount);
        const int last = std::clamp(std::min(request.options.toPage, pageCount), first, pageCount);
        request.setup.documentName = m_groupLabel.ToUtf8();
        CPrinterDC dc;
        if (dc.Create(request.setup)) {
          const double dpi = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
          const int right = static_cast<int>(dc.GetDeviceCaps(HORZSIZE) / 25.4 * dpi);
          const int bottom = static_cast<int>(dc.GetDeviceCaps(VERTSIZE) / 25.4 * dpi);
          if (dc.StartDoc(request.setup.documentName.c_str()) > 0) {
            const int saved = dc.SetMapMode(MM_TEXT);
            if (m_pLogo->PrintCatalogue(&dc, m_groupLabel, 0, 0, std::max(0, right), std::max(0, bottom), first, last, 0))
              dc.EndDoc();
            else
              dc.AbortDoc();
            dc.SetMapMode(saved);
          }
        }
      }
    }
    delete m_pLogo;
    m_pLogo = nullptr;
    if (QWidget* list = Control(IDC_GROUP_LIST)) list->setFocus();
    InvalidateLogoArea();
    return;
  }

  // The logos marked in validation.
  PrintRequest request;
  if (!doc || !PrintDialogHook() || !PrintDialogHook()(this, false, request)) {
    InvalidateLogoArea();
    return;
  }
  if (!m_pLogo) LoadCurrentGroup();
  if (m_pLogo) {
    // The drawing only lends itself to the printing: it is not changed by it.
    const BOOL wasModified = doc->IsModified();
    doc->HoldElements();
    const bool fit = IsChecked(IDC_CENTER_ON_PAGE);
    for (int i = 1; i <= m_logoCount; ++i) {
      if (i > static_cast<int>(m_printMarks.size()) || !m_printMarks[i - 1]) continue;
      const int copies = i <= static_cast<int>(m_copies.size()) ? m_copies[i - 1] : 1;
      PrintOneLogo(*this, *doc, request.setup, i, copies, fit);
    }
    doc->MergeHeldElements(0, nullptr);
    doc->SetModified(wasModified);
  }
  InvalidateLogoArea();
}

}  // namespace pavrino::app
