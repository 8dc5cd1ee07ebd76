#pragma once
// The web page that shows an exported image: a small HTML file naming the
// image (a path relative to the page, written with forward slashes), its
// size and spacing in pixels, on the page colour.

#include <ctime>
#include <string>

#include "platform/types.h"

// The page colour as HTML writes it: #RRGGBB.
std::string HtmlColour(COLORREF colour);

// Writes the page (lines end with CR LF) through a temporary file; false
// when it could not be written.  pagePath is a file name in UTF-8 (as the
// file dialog gives it), not a program text.  level is the document format level (its
// tenth is the generator's version); when is the date written.
bool WriteWebPage(const std::string& pagePath, const std::string& imagePath, int height, int width, int hspace,
                  int vspace, COLORREF background, int level, std::time_t when);
