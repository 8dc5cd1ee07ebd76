// Printing a drawing: as a poster of printer pages covering the drawing from
// the document origin (rows from the bottom), scaled to one page, or only the
// selection. The drawing is never moved nor scaled to print: each page is
// drawn through its own page transform, or, in the moving mode (the
// performance mode of the program), from copies of the page's elements
// moved onto the first page's place, so that the printer is given
// coordinates of one page whatever the size of the poster. The drawing's
// bytes are the same after printing, cancelled or not.
#pragma once

#include <climits>
#include <functional>

#include "platform/gfx/dc.h"
#include "platform/types.h"

class RasterImage;
class SDoc;

namespace printing {

// The printer's page, in printer pixels.
struct PrintGeometry {
  double resolution = 100;              // pixels per inch (0 counts as 100)
  double printableWidth = 0, printableHeight = 0;
  double offsetX = 0, offsetY = 0;      // of the printable area on the paper
  double physicalWidth = 0, physicalHeight = 0;

  static PrintGeometry FromDC(const CDC& dc);
};

struct PosterGrid {
  int columns = 1, rows = 1;
};

// Where the document's origin lies on the first page, in printer pixels
// from the lower-left corner of its printable area.
struct PagePlacement {
  double x = 0, y = 0;
};

// Printed at its real size, the drawing keeps its place on the paper: the
// document's origin at the paper's lower-left corner, as on the drawing's
// page. Whatever would then fall in the printer's margins is moved in: a
// drawing that fits the printable area is moved the least that brings it
// whole into it; a larger one so that its left and bottom edges lie on the
// printable area's, the rest following on the next pages. Bounds: element
// rectangle (left, bottom, right, top).
PagePlacement PlaceOnPage(const CRect& bounds, const PrintGeometry& g);

// Columns and rows of the poster covering the document from its origin to
// the right and top of the bounds (element rectangle: left, bottom, right, top),
// the origin placed on the first page as given; each page prints the next
// printable-area-sized tile.
PosterGrid ComputePoster(const CRect& bounds, const PrintGeometry& g, const PagePlacement& at = {});

// Column and row (from 1) of a page (from 1) of a poster with that many columns.
void PageTile(int page, int columns, int& column, int& row);

struct PrintOptions {
  bool fitToPage = false;
  bool selectionOnly = false;
  // The moving mode: a page of a poster is drawn from copies of its
  // elements moved by the page's offset (nothing changes for a fitted page).
  bool moveElements = false;
  int fromPage = 1, toPage = INT_MAX;  // of the poster, from 1
  // Polled between pages; true stops the job (the pages printed stay).
  std::function<bool()> cancelled;
  // Told before each page the pages printed so far and those of the job;
  // false stops the job as a cancel does.
  std::function<bool(int printed, int pages)> goOn;
  // Told when the drawing has effect elements (shadows) but their page
  // image could not be made: the pages then print without them.
  std::function<void()> effectsLeftOut;
};

// The printer pixels of a page mapped on a device context: the mapping mode,
// origin and drawing scale that put the document on that page.
struct PageMapping {
  double unitsPerPixel = 100;  // document units per printer pixel
  double originX = 0, originY = 0;  // device pixel of the document origin
  CRect docClip;  // the document rectangle the page shows (left, bottom, right, top)
};
PageMapping MapPage(int column, int row, const PrintGeometry& g, const PagePlacement& at = {});
PageMapping MapFitted(const CRect& bounds, const PrintGeometry& g);

// Draws the document (or its selected live elements) on a prepared page.
void DrawPage(SDoc& doc, CDC& dc, const PageMapping& m, bool selectionOnly);

// The moving mode's offset of a poster page (document units): how far its
// elements are moved down and left to stand on the first page's place, the
// pages placed on the paper as given (as MapPage places them).
CPoint PageOffset(int column, int row, const PrintGeometry& g, const PagePlacement& at = {});
// The page of a poster as the moving mode prints it: the mapping of the
// first page, and the offset by which the page's elements are moved; with
// the placement the standard pass prints with, the page prints the same.
struct MovedPage {
  PageMapping mapping;
  CPoint offset;
};
MovedPage MapMovedPage(int column, int row, const PrintGeometry& g, const PagePlacement& at = {});
// Draws copies of the live elements (or the selected ones) that lie on the
// page, moved back by the offset; the drawing itself is left untouched.
// Answers how many elements were drawn.
int DrawMovedPage(SDoc& doc, CDC& dc, const MovedPage& page, bool selectionOnly);

// The image of a page that effect elements (shadows) print from: the
// printable area with a margin of an inch of pixels all round, 24 bits, at
// PageImageResolution; the shadows are drawn from it scaled onto the page.
// False when it cannot be made.
bool AllocatePageImage(RasterImage& image, const PrintGeometry& g);
// The page image's pixels per inch: the printer's, at most
// kPageImageDpi, and lower on paper so large that the image would pass
// kPageImagePixels (a 1200 dpi printer would otherwise ask for more than a
// gigabyte for one A4 page).
inline constexpr int kPageImageDpi = 300;
inline constexpr double kPageImagePixels = 48e6;
int PageImageResolution(const PrintGeometry& g);
// What the print job makes its page images with: AllocatePageImage, or what
// a test puts in its place.
std::function<bool(RasterImage&, const PrintGeometry&)>& PageImageMaker();
// Renders the drawing (or its selection) into the page image as the page
// maps it; answers the page rectangle (left, bottom, right, top) whose left
// and bottom stand at the image's margin corner.
CRect RenderPageImage(SDoc& doc, RasterImage& image, const PageMapping& m, const PrintGeometry& g,
                      bool selectionOnly);

// The pages to print: first and last (from 1) of the poster, one page when
// fitted or empty.
struct PageRange {
  int first = 1, last = 1;
  PosterGrid grid;
  PagePlacement at;  // of the drawing printed at its real size
};
PageRange PagesToPrint(SDoc& doc, const PrintGeometry& g, const PrintOptions& o);

// Prints on the printer of the set-up; the number of pages printed, -1 when
// the printer could not be opened.
int PrintDocument(SDoc& doc, const PrinterSetup& setup, const PrintOptions& o);

// The bounds printed: the live elements, or the selected ones.
CRect PrintBounds(SDoc& doc, bool selectionOnly);

}  // namespace printing
