#include "logos/logo_group.h"

#include "platform/gfx/dc.h"

double CLogo::DrawPage(BYTE*, int, const std::vector<CString>&, int, int, CRect, CDC*, ElemView*, int, int, int,
                       int) {
  return 0.0;
}
void CLogo::DrawOnPrinterPage(const std::vector<CString>&, int, int, CRect, CDC*, ElemView*, int, int, CRect, bool) {}
int CLogo::DrawLogoPreview(CRect, double*, CString*, std::vector<CString>*, CDC*, int, int) { return -3; }
int CLogo::PrintCatalogue(CDC*, const CString&, int, int, int, int, int, int, int) { return 0; }
