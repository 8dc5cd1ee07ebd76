#include "app/file/customer_record_form.h"

#include "platform/gfx/dc.h"

namespace pavrino::app::customer_record {

namespace {

constexpr int kRuleLength = 72;
constexpr int kHalfField = 76;
constexpr COLORREF kCommentColor = RGB(128, 0, 0);

CString Rule() { return CString('-', kRuleLength); }

// A framed line: padded to 71, cut at 72, closed with a bar.
CString Framed(const CString& text) { return TruncateText(PadText(text, 71), 72) + "|"; }

// Two fields on one framed line, the first taking half the width.
CString TwoFields(const CString& first, const CString& second) {
  return Framed(FitHalfWidth(first, kHalfField) + second);
}

}  // namespace

CString FitHalfWidth(const CString& text, int n) {
  const int half = n / 2;
  if (text.GetLength() > half) return text.Left(half);
  return PadText(text, half);
}

CString PadText(const CString& text, int n) {
  CString out = text;
  if (out.GetLength() < n) out += CString(' ', n - out.GetLength());
  return out;
}

CString TruncateText(const CString& text, int n) {
  if (text.GetLength() > n) return text.Left(n - 1);
  return text;
}

CString PriceText(double price) {
  CString s;
  s.Format("%f", price);
  return s;
}

std::vector<FormLine> FormLines(const ClientInfo& r) {
  std::vector<FormLine> lines = {
      {0, Rule()},
      {60, TwoFields("| Nom du client: " + r.clientName, " Correspondant : " + r.contact)},
      {110, PadText("| Prix : " + PriceText(r.price) + " $", 71) + "|"},
      {160, PadText("|", 71) + "|"},
      {210, TwoFields("| Num T\xE9l\xE9phone : " + r.phone, " Num\xE9ro Fax : " + r.fax)},
      {260, Framed("| EMail : " + r.email)},
      {320, Rule()},
      {370, Framed("| Adresse : " + r.address)},
      {420, TwoFields("| Ville : " + r.city, " Pays : " + r.country)},
      {470, Framed("| Code postal : " + r.postcode)},
      {530, Rule()},
      {580, TwoFields("| Date de cr\xE9" "ation : " + r.startDate, " Date Finale: " + r.endDate)},
      {630, TwoFields("| Date de livraison : " + r.deliveryDate, " Type de Transports : " + r.transport)},
      {680, Framed("| Termes : " + r.terms)},
      {740, Rule()},
      {790, "Commentaires : "},
  };
  // One line per line feed; the carriage return before it is not printed.
  int y = 840;
  CString line;
  const CString& c = r.comments;
  for (int i = 0; i < c.GetLength(); ++i) {
    const char ch = c[i];
    if (ch != '\n') {
      line += ch;
      continue;
    }
    if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r') line = line.Left(line.GetLength() - 1);
    lines.push_back({y, line, kCommentColor});
    y += 50;
    line.Empty();
  }
  if (!line.IsEmpty()) lines.push_back({y, line, kCommentColor});
  return lines;
}

void PrintRecord(CDC& dc, const ClientInfo& record) {
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  // y grows downward from the centre, so that the form reads top to bottom.
  dc.SetViewportExt(horz / 2, vert / 2);
  dc.SetViewportOrg(horz / 2, vert / 2);
  dc.SetTextAlign(TA_BASELINE | TA_CENTER);
  for (const FormLine& l : FormLines(record)) {
    dc.SetTextColor(l.color);
    dc.TextOut(0, l.y, l.text);
  }
}

}  // namespace pavrino::app::customer_record
