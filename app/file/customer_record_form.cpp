/*
 * Turns a customer record into positioned lines of text and draws them on a device context.
 * FormLines builds the ruled form from fixed-width strings and appends the comments; PrintRecord
 * sets up the coordinates, then draws what FormLines returns. The frame exists only as characters,
 * so its bars line up through padding, which needs a fixed-pitch font. No font is selected here:
 * the text takes the one already in the dc.
 */
#include "app/file/customer_record_form.h"

#include "platform/gfx/dc.h"
#include "platform/strings.h"

namespace pavrino::app::customer_record {

namespace {

// Equals the 71 padded characters plus the closing bar of a framed line, so change them together.
constexpr int kRuleLength = 72;
constexpr int kHalfField = 76;
constexpr COLORREF kCommentColor = RGB(128, 0, 0);

// The labels of the printed form.
constexpr unsigned kStrFormClientName = 98630, kStrFormContact = 98631, kStrFormPrice = 98632,
                   kStrFormPhone = 98633, kStrFormFax = 98634, kStrFormEmail = 98635, kStrFormAddress = 98636,
                   kStrFormCity = 98637, kStrFormCountry = 98638, kStrFormPostcode = 98639,
                   kStrFormStartDate = 98640, kStrFormEndDate = 98641, kStrFormDeliveryDate = 98642,
                   kStrFormTransport = 98643, kStrFormTerms = 98644, kStrFormComments = 98645;

CString Rule() { return CString('-', kRuleLength); }

// A framed line: padded to 71, cut at 72, closed with a bar.
CString Framed(const CString& text) { return TruncateText(PadText(text, 71), 72) + "|"; }

// Two fields on one framed line, the first taking half the width.
CString TwoFields(const CString& first, const CString& second) {
  // The first field gets 76 / 2 = 38 characters, which leaves 33 of the 71 for the second.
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
  // Dropping to n - 1 leaves room for the bar: with n = 72, a text of 80 characters keeps 71.
  if (text.GetLength() > n) return text.Left(n - 1);
  return text;
}

CString PriceText(double price) {
  CString s;
  // Six decimals: 12.5 gives "12.500000".
  s.Format("%f", price);
  return s;
}

std::vector<FormLine> FormLines(const ClientInfo& r) {
  // "| label : " at the start of a line, " label : " for its second field.
  auto first = [](unsigned id) { return "| " + LoadStringId(id) + " "; };
  auto second = [](unsigned id) { return " " + LoadStringId(id) + " "; };
  std::vector<FormLine> lines = {
      {0, Rule()},
      {60, TwoFields(first(kStrFormClientName) + r.clientName, second(kStrFormContact) + r.contact)},
      {110, PadText(first(kStrFormPrice) + PriceText(r.price) + " $", 71) + "|"},
      {160, PadText("|", 71) + "|"},
      {210, TwoFields(first(kStrFormPhone) + r.phone, second(kStrFormFax) + r.fax)},
      {260, Framed(first(kStrFormEmail) + r.email)},
      {320, Rule()},
      {370, Framed(first(kStrFormAddress) + r.address)},
      {420, TwoFields(first(kStrFormCity) + r.city, second(kStrFormCountry) + r.country)},
      {470, Framed(first(kStrFormPostcode) + r.postcode)},
      {530, Rule()},
      {580, TwoFields(first(kStrFormStartDate) + r.startDate, second(kStrFormEndDate) + r.endDate)},
      {630, TwoFields(first(kStrFormDeliveryDate) + r.deliveryDate, second(kStrFormTransport) + r.transport)},
      {680, Framed(first(kStrFormTerms) + r.terms)},
      {740, Rule()},
      {790, LoadStringId(kStrFormComments) + " "},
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
    // Only a carriage return right before the line feed goes. An empty comment line is still
    // pushed, so blank lines keep their height.
    if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r') line = line.Left(line.GetLength() - 1);
    lines.push_back({y, line, kCommentColor});
    y += 50;
    line.Empty();
  }
  // Text after the last line feed: "a\r\nb" gives "a" at 840 and "b" at 890, while a closing line
  // feed adds no further line.
  if (!line.IsEmpty()) lines.push_back({y, line, kCommentColor});
  return lines;
}

void PrintRecord(CDC& dc, const ClientInfo& record) {
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  dc.SetMapMode(MM_ISOTROPIC);
  // In isotropic mode the window extent must be set before the viewport extent, which is then
  // shrunk to equal scales. On 2400 by 3200 pixels, 1000 units become 1200 pixels both ways.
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
