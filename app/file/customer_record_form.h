// The printed form of a document's customer record: the lines, where they
// go and how they are drawn on a printer page.
#pragma once

#include <vector>

#include "document/frameblock.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CDC;

namespace pavrino::app::customer_record {

// Cuts a text to n / 2 characters or pads it with blanks to n / 2.
CString FitHalfWidth(const CString& text, int n);
// Pads a text with blanks to at least n characters.
CString PadText(const CString& text, int n);
// Cuts a text longer than n characters to its first n - 1.
CString TruncateText(const CString& text, int n);

// The record's price as the dialog and the form show it ("%f").
CString PriceText(double price);

struct FormLine {
  int y = 0;  // form units, 50 a line, from the top rule down
  CString text;
  COLORREF color = 0;
};

// Every line of the form, the comments last (one line each, dark red).
std::vector<FormLine> FormLines(const ClientInfo& record);

// Draws the form on a page already started: 1000 form units are half the
// printable area's height (isotropic), the top rule is at the page's centre,
// the lines go down from it and each is centred across the page.
void PrintRecord(CDC& dc, const ClientInfo& record);

}  // namespace pavrino::app::customer_record
