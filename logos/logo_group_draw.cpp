// Drawing of logo groups: the page of four logos and the single logo of the
// logo window, the printer-page preview, the search preview, the catalogue
// and the group's thumbnail. Each logo is drawn by its own element drawing
// through a view that fits it into its cell.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "logos/logo_fit.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "raster/picture.h"

namespace logos {

// Draws logos through a FitView, which fits a logo's document bounds into a device rectangle; the
// shared DrawFitted does this for the page cells, the preview, the catalogue and the thumbnail.
// DrawPage and PrintCatalogue divide their area into cells and hand each logo to DrawCell, which
// keeps room for a caption below it. DrawOnPrinterPage builds its own views instead, so that the
// logo appears at the scale of the page around it. The dc state is saved before the clip region is
// narrowed to a logo's area and restored afterwards, so the next cell is not clipped by it.
double DrawFitted(SElem* e, CDC* dc, const CRect& device) {
  if (!e || !dc || device.right <= device.left || device.bottom <= device.top) return 0.0;
  FitView view(DocBoundsOf(e), device);
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(device.left, device.top, device.right, device.bottom);
  e->Draw(&view, dc, device.left, device.top, device.right, device.bottom, R2_COPYPEN);
  dc->RestoreDC(saved);
  return view.Scale();
}

}  // namespace logos

namespace {

using logos::DrawFitted;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCellLine = RGB(160, 160, 160);
constexpr COLORREF kText = RGB(0, 0, 0);

CRect Ordered(CRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

bool Usable(const CRect& r) { return r.right > r.left && r.bottom > r.top; }

// A rectangle too small for the margin comes back whole: 3 x 3 pixels less 2 on each side would be
// empty.
CRect Deflated(const CRect& r, int dx, int dy) {
  CRect d(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy);
  if (d.right <= d.left || d.bottom <= d.top) return r;
  return d;
}

// A font of the pixel height for the captions.
class CaptionFont {
 public:
  // The font stays selected for the life of this object, so the dc must outlive it. The negative
  // lfHeight asks GDI for a character height and not a cell height; it is at least 6.
  CaptionFont(CDC* dc, int pixels) : m_dc(dc) {
    LOGFONTA lf{};
    lf.lfHeight = -std::max(6, pixels);
    lf.lfWeight = 400;
    std::strncpy(lf.lfFaceName, "DejaVu Sans", sizeof lf.lfFaceName - 1);
    m_font.CreateFontIndirect(&lf);
    m_old = dc->SelectObject(&m_font);
    m_oldMode = dc->SetBkMode(TRANSPARENT);
    m_oldColor = dc->SetTextColor(kText);
  }
  // Puts the old font back before m_font is destroyed, since members go after this body has run; a
  // font still selected must not be deleted.
  ~CaptionFont() {
    m_dc->SetTextColor(m_oldColor);
    m_dc->SetBkMode(m_oldMode);
    if (m_old) m_dc->SelectObject(m_old);
  }
  CaptionFont(const CaptionFont&) = delete;
  CaptionFont& operator=(const CaptionFont&) = delete;

 private:
  CDC* m_dc;
  CFont m_font;
  CFont* m_old = nullptr;
  int m_oldMode = 0;
  COLORREF m_oldColor = 0;
};

void Outline(CDC* dc, const CRect& r, COLORREF colour) {
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(r.left, r.top, r.right, r.bottom);
  dc->SelectObject(oldPen);
}

void CentredText(CDC* dc, const CString& text, CRect band) {
  if (text.IsEmpty()) return;
  dc->DrawText(text, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// One cell: the logo fitted above a caption band. Returns the scale.
double DrawCell(CDC* dc, SElem* logo, const CRect& cell, const CString& caption, bool outline) {
  if (outline) Outline(dc, cell, kCellLine);
  const int h = cell.bottom - cell.top;
  // The caption band is an eighth of the cell height, kept within 8 to 40 pixels. A 200 x 160 cell
  // with a caption gets a band of 20 and a margin of 160 / 20 = 8, which leaves 184 x 124 for the
  // logo.
  const int band = caption.IsEmpty() ? 0 : std::clamp(h / 8, 8, 40);
  const int margin = std::max(2, std::min(cell.right - cell.left, h) / 20);
  CRect area(cell.left + margin, cell.top + margin, cell.right - margin, cell.bottom - margin - band);
  double scale = 0.0;
  if (logo && Usable(area)) scale = DrawFitted(logo, dc, area);
  if (band > 0) {
    CaptionFont font(dc, band * 3 / 4);
    CentredText(dc, caption, CRect(cell.left, cell.bottom - margin - band, cell.right, cell.bottom - margin));
  }
  return scale;
}

// Joins the parts that are asked for with single spaces, such as "7 Rose $12.50"; a missing or
// empty caption entry just drops out.
CString Caption(int number, const std::vector<CString>& captions, std::size_t index, bool withNumber,
                bool withPrice, double price) {
  CString text;
  if (withNumber) text.Format("%d", number);
  if (index < captions.size() && !captions[index].IsEmpty()) {
    if (!text.IsEmpty()) text += CString(" ");
    text += captions[index];
  }
  if (withPrice) {
    CString p;
    p.Format("$%.2f", price);
    if (!text.IsEmpty()) text += CString(" ");
    text += p;
  }
  return text;
}

}  // namespace

// f1 asks for a white fill and f3 for logo numbers; outlines are drawn when notPresentation is
// nonzero, prices when notPriced is 0. pageOrLogo is a logo number with zoom and a page number
// without.
double CLogo::DrawPage(BYTE* state, int zoom, const std::vector<CString>& captions, int notPresentation,
                       int notPriced, CRect frame, CDC* dc, ElemView* /*view*/, int pageOrLogo, int f1, int /*f2*/,
                       int f3) {
  if (state) *state = 0;
  frame = Ordered(frame);
  if (!dc || !Usable(frame)) return 0.0;
  if (f1) dc->FillSolidRect(&frame, kWhite);
  const bool outline = notPresentation != 0;
  const bool numbers = f3 != 0;
  const bool prices = notPriced == 0;
  if (zoom) {
    SElem* logo = GetLogoAt(pageOrLogo);
    if (!logo) return 0.0;
    // m_prices can be shorter than the logo list until CollectPrices has run, so a missing entry
    // counts as 0. The subtraction cannot go below zero because GetLogoAt has accepted the number.
    const double price = static_cast<std::size_t>(pageOrLogo - 1) < m_prices.size()
                             ? m_prices[static_cast<std::size_t>(pageOrLogo - 1)] : 0.0;
    return DrawCell(dc, logo, frame, Caption(pageOrLogo, captions, 0, numbers, prices, price), outline);
  }
  // An odd pixel goes to the right and lower cells: a frame from 0 to 101 splits into 50 and 51.
  const int midX = frame.left + (frame.right - frame.left) / 2;
  const int midY = frame.top + (frame.bottom - frame.top) / 2;
  const CRect cells[logos::LOGOS_PER_PAGE] = {
      CRect(frame.left, frame.top, midX, midY), CRect(midX, frame.top, frame.right, midY),
      CRect(frame.left, midY, midX, frame.bottom), CRect(midX, midY, frame.right, frame.bottom)};
  double scale = 0.0;
  for (int i = 0; i < logos::LOGOS_PER_PAGE; ++i) {
    SElem* logo = find(pageOrLogo, i + 1);
    if (!logo) {
      if (outline) Outline(dc, cells[i], kCellLine);
      continue;
    }
    // Captions are indexed by cell, but number and price by position in the group: the second cell
    // of page 3 is logo 2 * 4 + 1 + 1 = 10.
    const int number = (pageOrLogo - 1) * logos::LOGOS_PER_PAGE + i + 1;
    const double price = static_cast<std::size_t>(number - 1) < m_prices.size()
                             ? m_prices[static_cast<std::size_t>(number - 1)] : 0.0;
    const double s = DrawCell(dc, logo, cells[i], Caption(number, captions, static_cast<std::size_t>(i), numbers,
                                                          prices, price), outline);
    if (s > 0.0) scale = s;
  }
  return scale;
}

void CLogo::DrawOnPrinterPage(const std::vector<CString>& captions, int /*zero*/, int priced, CRect frame, CDC* dc,
                              ElemView* /*view*/, int logoNumber, int /*one*/, CRect printerPage, bool centre) {
  frame = Ordered(frame);
  printerPage = Ordered(printerPage);
  SElem* logo = GetLogoAt(logoNumber);
  if (!dc || !Usable(frame) || !Usable(printerPage)) return;
  dc->FillSolidRect(&frame, RGB(128, 128, 128));
  const int pageW = printerPage.right - printerPage.left;
  const int pageH = printerPage.bottom - printerPage.top;
  // The page in document units, fitted into the frame.
  logos::FitView pageView(CRect(0, 0, pageW, pageH), Deflated(frame, 4, 4));
  // Document y runs upward, so the converted rectangle has its top below its bottom and must be
  // ordered before it is filled.
  const CRect pageDev = Ordered(pageView.DocToDevRect(0, 0, pageW, pageH));
  dc->FillSolidRect(&pageDev, kWhite);
  Outline(dc, pageDev, RGB(0, 0, 0));
  if (!logo) return;
  const CRect b = logos::DocBoundsOf(logo);
  // Taking over the page's scale keeps the logo in true proportion to the paper. If 2000 units of
  // page height map to 400 pixels, a logo 500 units high takes 100.
  logos::FitView logoView(b, pageDev, pageView.Scale());
  if (centre) {
    logoView.Anchor((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0, (pageDev.left + pageDev.right) / 2.0,
                    (pageDev.top + pageDev.bottom) / 2.0);
  } else {
    // Upper left corner of the logo at the upper left corner of the page.
    logoView.Anchor(b.left, b.bottom, pageDev.left, pageDev.top);
  }
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(pageDev.left, pageDev.top, pageDev.right, pageDev.bottom);
  logo->Draw(&logoView, dc, pageDev.left, pageDev.top, pageDev.right, pageDev.bottom, R2_COPYPEN);
  dc->RestoreDC(saved);
  const double price = static_cast<std::size_t>(logoNumber - 1) < m_prices.size()
                           ? m_prices[static_cast<std::size_t>(logoNumber - 1)] : 0.0;
  const CString caption = Caption(logoNumber, captions, 0, false, priced != 0, price);
  // A page as tall as the frame allows leaves just the 4 pixel margin below it, and then the
  // caption is left out.
  if (!caption.IsEmpty() && pageDev.bottom + 4 < frame.bottom) {
    CaptionFont font(dc, std::min(14, frame.bottom - pageDev.bottom - 2));
    CentredText(dc, caption, CRect(frame.left, pageDev.bottom, frame.right, frame.bottom));
  }
}

// The out values are written after both checks have passed, so a negative result leaves them as
// they were. name receives the file name of the group, not a title of the logo.
int CLogo::DrawLogoPreview(CRect rect, double* price, CString* name, std::vector<CString>* keywords, CDC* dc,
                           int position, int /*flags*/) {
  rect = Ordered(rect);
  if (!dc || !Usable(rect)) return -3;
  SElem* logo = GetLogoAt(position);
  if (!logo) return -2;
  dc->FillSolidRect(&rect, kWhite);
  DrawFitted(logo, dc, Deflated(rect, 2, 2));
  // Unlike the page drawing, a missing entry falls back to the logo's own price.
  if (price) *price = static_cast<std::size_t>(position - 1) < m_prices.size()
                          ? m_prices[static_cast<std::size_t>(position - 1)]
                          : m_logos[static_cast<std::size_t>(position - 1)]->m_price;
  if (name) {
    *name = CStringFromPath(m_path.filename());
  }
  if (keywords) GetLogoKeywords(position - 1, keywords);
  return 1;
}

int CLogo::PrintCatalogue(CDC* printer, const CString& label, int left, int top, int right, int bottom,
                          int firstPage, int lastPage, int /*flags*/) {
  constexpr int kColumns = 4, kRows = 5, kPerPage = kColumns * kRows;
  const CRect area = Ordered(CRect(left, top, right, bottom));
  if (!printer || !Usable(area)) return 0;
  // Rounds up: 45 logos need (45 + 19) / 20 = 3 pages.
  const int total = (GetLogoCount() + kPerPage - 1) / kPerPage;
  const int first = std::max(1, firstPage);
  const int last = std::min(total, lastPage);
  if (first > last) return 0;
  auto* paper = dynamic_cast<CPrinterDC*>(printer);
  const int headerH = std::max(12, (area.bottom - area.top) / 24);
  int printed = 0;
  for (int page = first; page <= last; ++page) {
    if (paper && paper->StartPage() <= 0) break;
    {
      CaptionFont font(printer, headerH * 2 / 3);
      CString pageText;
      pageText.Format("%d / %d", page, total);
      CRect head(area.left, area.top, area.right, area.top + headerH);
      printer->DrawText(label, &head, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      printer->DrawText(pageText, &head, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    const int gridTop = area.top + headerH + headerH / 2;
    const int cellW = (area.right - area.left) / kColumns;
    const int cellH = (area.bottom - gridTop) / kRows;
    for (int i = 0; i < kPerPage; ++i) {
      // Logo numbers run on across pages, so page 2 starts at 21; the first number without a logo
      // ends the page.
      const int number = (page - 1) * kPerPage + i + 1;
      SElem* logo = GetLogoAt(number);
      if (!logo) break;
      const int col = i % kColumns, row = i / kColumns;
      const CRect cell(area.left + col * cellW, gridTop + row * cellH, area.left + (col + 1) * cellW,
                       gridTop + (row + 1) * cellH);
      CString caption;
      caption.Format("%d", number);
      if (Usable(cell)) DrawCell(printer, logo, cell, caption, true);
    }
    // A page counts as printed after EndPage has accepted it; a failure here or in StartPage stops
    // the run and returns the pages finished before.
    if (paper && paper->EndPage() <= 0) break;
    ++printed;
  }
  return printed;
}

void CLogo::RefreshThumbnail() {
  m_thumbnail.Create(kThumbnailSize, kThumbnailSize, 24);
  m_thumbnail.Fill(kWhite);
  auto dc = m_thumbnail.CreateDC();
  if (!m_logos.empty()) {
    // The first logo stands for the group, fitted into the 44 x 44 pixels inside a 2 pixel border.
    DrawFitted(m_logos.front(), dc.get(), CRect(2, 2, kThumbnailSize - 2, kThumbnailSize - 2));
    return;
  }
  // No logo yet: an empty frame with a little landscape.
  Outline(dc.get(), CRect(1, 1, kThumbnailSize - 1, kThumbnailSize - 1), kCellLine);
  CPen pen(PS_SOLID, 1, RGB(40, 90, 160));
  CBrush hill(RGB(90, 150, 210));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&hill);
  const POINT hills[] = {{6, 40}, {18, 20}, {26, 30}, {32, 24}, {42, 40}};
  dc->Polygon(hills, 5);
  CBrush sun(RGB(240, 190, 40));
  dc->SelectObject(&sun);
  dc->Ellipse(30, 8, 40, 18);
  // The brushes and the pen are locals destroyed before the dc, so the old ones have to go back
  // first.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
