// The file commands of a drawing window: File > Import (every kind, by the
// chosen file's extension, through the import frame that holds the drawing
// aside, reads, groups and puts it back), File > Export (by the chosen
// name's extension: native levels, HPGL, LUN, DXF, AI, EPS, images,
// Windows metafiles), the scanner, the print fitted to one page and the
// open-path walk.  The dialogs come through FileCommandUi, which the window
// implements and tests replace.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/types.h"

class SDoc;
class SView;
class RasterImage;

namespace filecmd {

// Command ids.
enum : unsigned {
  kImportAll = 33167,
  kImportDxf = 33032,
  kImportEps = 33033,
  kImportPlt = 33034,
  kImportPrn = 33035,
  kImportTxt = 33036,
  kImportOvn = 33037,
  kImportImage = 33038,
  kImportLun = 33039,
  kImportOle = 33230,
  kImportPoints = 33403,
  kExport = 33027,
  kScanSelect = 33025,
  kScanAcquire = 33026,
  kFitPrint = 33030,
  kRefitPrint = 33029,
  kNextOpenPath = 33354,
};

// Strings of these commands.
enum : unsigned {
  IDS_IMPORT_TITLE = 2489,
  IDS_BAD_FORMAT = 2467,
  IDS_OPERATION_FAILED = 2715,
  IDS_NO_OPEN_PATH = 3052,
  IDS_READ_STOPPED = 29120,
  IDS_EXPORT_UNKNOWN = 29121,
  IDS_IMAGE_TOO_LARGE = 29122,
  IDS_IMAGE_NOT_DRAWN = 29123,
  IDS_METAFILE_DAMAGED = 29124,
  IDS_EXPORT_FAILED = 29125,
  IDS_EXPORT_PICTURES_ONLY = 29126,
  IDS_METAFILE_TOO_LARGE = 29170,
  IDS_METAFILE_DAMAGED_NOTHING = 93200,
  IDS_METAFILE_DAMAGED_PASTED = 93201,
  IDS_METAFILE_DAMAGED_NOTHING_PASTED = 93202,
  // The error log's lines, in the program's language.
  IDS_LOG_EXPORT_FAILED = 29127,
  IDS_LOG_METAFILE_EXPORT_FAILED = 29128,
  IDS_LOG_OPEN_FAILED = 29129,
  IDS_DXF_CUT_SHORT = 98850,
  IDS_DXF_NOTHING = 98851,
  IDS_IMPORT_NOTHING = 98871,
  IDS_IMPORT_NO_MEMORY = 98872,
  IDS_IMPORT_FAILED = 98873,
  IDS_TEXT_TOO_LARGE = 98874,
  IDS_HPGL_PASSED_OVER = 98875,
  IDS_CUT_SHORT = 98876,
  IDS_PICTURE_CUT_SHORT = 95321,
  IDS_PLOT_TOO_LARGE = 98879,
  IDS_LUN_TOO_LARGE = 98880,
  IDS_DXF_TOO_LARGE = 98881,
  IDS_DXF_TOO_LARGE_NOTHING = 98882,
};

// The folders the commands start in and remember.
struct Folders {
  std::string program, dxf, plt, prn, image, eps, exportFolder;
};
Folders& FileFolders();

struct ImportDialogRequest {
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // label, patterns ("*.a;*.b"); empty: every file
  int initialIndex = 0;                                        // 1-based, 0 none
  std::string folder;
};

struct ExportDialogRequest {
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // label, pattern
  int initialIndex = 1;
  std::string defaultExtension;
  std::string proposedName;
  std::string folder;
};

// What the image options dialog gives.
struct ImageOptions {
  int type = 0;  // 0 BMP, 1 JPEG, 2 black and white, 3 PNG, 4 TIFF
  int xResolution = 150, yResolution = 150;
  int borderX = 10, borderY = 10;
  int bitsPerPixel = 24;
  int compression = 2;  // JPEG: 2 least to 255 most
  int alpha = 0;
  std::string author, rights, description, title;  // UTF-8
  // Set by the export: the window offers the whole drawing or the
  // selection (when there is one); it answers in selectionOnly.
  bool offerScope = false, hasSelection = false;
  bool selectionOnly = false;
};

// The windows the commands open.
class FileCommandUi {
 public:
  virtual ~FileCommandUi() = default;
  // The import dialog: the chosen files and the filter index used (1-based).
  virtual bool ChooseImportFiles(const ImportDialogRequest& request, std::vector<std::string>& files,
                                 int& filterIndex) = 0;
  // "Vecteur ou Bitmap ?": true for vectors.
  virtual bool AskVectors() = 0;
  // The HPGL options; the values start as the profile holds them.  The
  // dialog's own OK keeps the resolution in the profile. False when the
  // user cancels: the file is then not imported.
  virtual bool AskHpglOptions(int& keepOrigin, int& resolution) = 0;
  virtual bool ChooseExportFile(const ExportDialogRequest& request, std::string& path, int& filterIndex) = 0;
  virtual bool AskImageOptions(ImageOptions& options) = 0;
  // The colours of the image to make transparent.
  virtual bool AskTransparentColours(const RasterImage& image, COLORREF page, std::vector<COLORREF>& colours) = 0;
  // The printer of a fitted print (a PDF file in tests); false on cancel.
  virtual bool ChoosePrinter(PrinterSetup& setup) { (void)setup; return false; }
  // Nothing could be printed on the chosen printer or file.
  virtual void PrintFailed(const PrinterSetup& setup) { (void)setup; }
  // The pages printed without the drawing's shadows (their page image
  // could not be made).
  virtual void EffectsLeftOut() {}
  virtual void BeginWait() {}
  virtual void EndWait() {}
  // Runs work (which must not touch the window) away from the window's
  // thread and returns when it has ended; meanwhile the window keeps
  // answering, with a progress window titled by the text captionId showing
  // percent() (-1: not known yet) whose Cancel calls cancel(). Without a
  // window the work runs here.
  virtual void RunWithProgress(unsigned captionId, const std::function<void()>& work,
                               const std::function<int()>& percent, const std::function<void()>& cancel) {
    (void)captionId, (void)percent, (void)cancel;
    work();
  }
};

// ---- import ----
// The filter list of the import dialog (31 entries).
const std::vector<std::pair<std::string, std::string>>& ImportFilters();
// Runs the import dialog of the kind ("ALL", "TXT", "PavrinoCraft",
// "Image", "DXF", "EPS", "PLT", "PRN", "LUN") and imports every file
// chosen; false when the dialog was cancelled.
bool ImportWithDialog(SView& view, SDoc& doc, FileCommandUi& ui, const std::string& kind);
// Imports one file (ext: the extension the dispatcher sees; empty takes the
// text after the path's last dot).  vectorise and ask carry the answer to
// "Vecteur ou Bitmap ?" across the files of one dialog run.
void ImportFile(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, std::string ext, int& vectorise,
                int& ask);
// The point-list import (33403).
bool ImportPoints(SView* view, SDoc& doc, FileCommandUi& ui);
// Pastes an enhanced metafile's bytes as one group.
bool PasteMetafileBytes(SView* view, SDoc& doc, const std::vector<BYTE>& bytes);

// ---- export ----
// The filter string of the export dialog (23 entries).
const std::vector<std::pair<std::string, std::string>>& ExportFilters();
// The initial filter for the last export's extension (0: the dialog's first).
int InitialExportFilter(const std::string& extension);
// The native format level of a filter index (0: unchanged).
int ExportFormatLevel(int filterIndex);
// The export command: its dialog, then the writer of the chosen extension.
void Export(SView* view, SDoc& doc, FileCommandUi& ui);
// The writer part: path and filter index chosen.
void ExportTo(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, int filterIndex);
// The pixel size of a raster export of the document rectangle.
void ExportImageSize(const CRect& bounds, const ImageOptions& o, int& width, int& height);
// The frame (0.01 mm, left, top, right, bottom) of a metafile export.
CRect MetafileFrame(const CRect& bounds);

// ---- scanner, print, open paths ----
// The scanner's messages: none found, a scan that failed, and the error
// log's entry of the failure ("Scanner: <why>").
inline constexpr UINT kStrNoScanner = 93300, kStrScannerError = 93301, kStrScannerLogEntry = 93302;
// Scans one image from the scanner (empty: the first local one) into a new
// image element, added with one undo step and not selected.  The message
// kStrNoScanner when there is none, kStrScannerError when the scan fails, is
// cancelled or the scanner sends nothing for stallSeconds.  The ui, when
// given, runs the scanner away from the window with its progress window and
// Cancel, under its wait (not over the messages).
bool Scan(SView* view, SDoc& doc, const std::string& device, int stallSeconds = 120, FileCommandUi* ui = nullptr);
// Prints the drawing scaled to one page; false when nothing was printed.
bool PrintFitted(SDoc& doc, const PrinterSetup& setup, bool refreshBounds);
// The same: the pages printed (0 for an empty drawing), -1 when the printer
// or file could not be printed on.
// Told when the pages print without the drawing's shadows.
int PrintFittedPages(SDoc& doc, const PrinterSetup& setup, bool refreshBounds,
                     const std::function<void()>& effectsLeftOut = nullptr);
// Fit and print: the printer chosen, the drawing printed scaled to one
// page; the user is told when it could not be printed.
bool FitPrint(SView* view, SDoc& doc, FileCommandUi& ui, bool refreshBounds);
// The open-path walk of the view (33354); false after "Aucun point ouvert".
struct OpenPathWalk {
  int counter = 0;
  bool restart = true;
  CPoint last{0, 0};
};
bool ShowNextOpenPath(SView& view, SDoc& doc, OpenPathWalk& walk);

// The clock the web page and image texts take (tests fix it).
void SetFileCommandClock(std::time_t (*clock)());

}  // namespace filecmd
