/*
 * Renders selected elements into a bitmap that becomes an image element or a file. Both routes
 * size the bitmap from the selection's bounds, fill it with the page colour and call
 * RenderSelectionBitmap. They share the "LastExport" profile values: a conversion, or an export
 * whose settings were asked for, stores what the next export without a question reads back.
 * WriteWebImages relies on this while it converts, reduces and exports inside a scratch document.
 */
#include "raster/commands/selection_image.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "document/services.h"
#include "geometry/scalcul.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/imaging/raster_ops.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/commands/resample_commands.h"
#include "raster/raster_strings.h"
#include "view/view.h"

void SelectionImageSize(int docWidth, int docHeight, const SelectionImageOptions& o, int* width, int* height) {
  // There are 10000 document units to an inch. A width of 10050 at 150 per inch with borders of 10
  // gives 150.75 + 20 = 170.75, rounded to 171 here but cut to 170 by ExportImageSize.
  const double w = docWidth / 10000.0 * o.xResolution + 2.0 * o.borderX;
  const double h = docHeight / 10000.0 * o.yResolution + 2.0 * o.borderY;
  *width = SCalcul::Round(w);
  *height = SCalcul::Round(h);
}

SElem* ConvertSelectionToBitmap(SDoc* doc, SView* view, bool add, const SelectionImageOptions& o, bool deselect,
                                RenderProgress* progress) {
  if (!doc) return nullptr;
  CRect sel = doc->GetSelectionBounds(true, 1, true);
  sel.NormalizeRect();
  // A side of zero ends the command before the tracker or the profile is touched.
  if (sel.Width() == 0 || sel.Height() == 0) return nullptr;
  if (view) view->DiscardTracker();

  SElem* result = nullptr;
  int width = 0, height = 0;
  SelectionImageSize(sel.Width(), sel.Height(), o, &width, &height);
  auto image = std::make_unique<EBitmap>();
  RasterImage& pixels = image->m_pImage->m_bitmap;
  // A size the imaging code refuses makes no image (nor a huge allocation).
  const bool made = width >= 1 && height >= 1 && width <= imaging::kMaxSide && height <= imaging::kMaxSide &&
                    static_cast<long long>(width) * height <= imaging::kMaxResultPixels &&
                    pixels.Create(width, height, 24, ColorOrder::BGR, VIEW_TOP_LEFT);
  // The limits are tested before Create runs, and the area is computed as long long because 50000
  // by 50000 is 2500000000, more than a 32-bit int holds.
  if (made) {
    pixels.SetResolution(o.xResolution, o.yResolution);
    WriteProfileInt("Preference", "LastExportResolutionX", o.xResolution);
    WriteProfileInt("Preference", "LastExportResolutionY", o.yResolution);
    WriteProfileInt("Preference", "LastExportBordureX", o.borderX);
    WriteProfileInt("Preference", "LastExportBordureY", o.borderY);
    WriteProfileInt("Preference", "LastExportBitPerPixel", o.bitsPerPixel);
    if (pixels.Fill(doc->m_pageColor) &&
        RenderSelectionBitmap(*doc, progress, &pixels, sel.left, sel.top, sel.right, sel.bottom, o.borderX,
                              o.borderY)) {
      if (pixels.ViewPerspective() != VIEW_TOP_LEFT) pixels.ChangeViewPerspective(VIEW_TOP_LEFT);
      // A depth of 0 or less, or of 16 and more, leaves the 24-bit render as it is.
      if (o.bitsPerPixel < 16 && o.bitsPerPixel > 0) pixels.ChangeColorResolution(o.bitsPerPixel);
      image->m_pImage->m_pixelSize = CSize(pixels.Width(), pixels.Height());
      // The placement covers the borders too; no resolution counts as 100.
      const double rx = o.xResolution ? o.xResolution : 100.0, ry = o.yResolution ? o.yResolution : 100.0;
      // Border pixels become document units: 10 pixels at 150 per inch are 10 / 150 * 10000, cut
      // to 666.
      const int gx = static_cast<int>(o.borderX / rx * 10000.0), gy = static_cast<int>(o.borderY / ry * 10000.0);
      const CRect grown(sel.left - gx, sel.top - gy, sel.right + gx, sel.bottom + gy);
      image->SetPlacement(grown);
      if (deselect) doc->DeselectAll(view);
      image->Select(TRUE);
      image->m_pImage->m_title = "Rip";
      CRect b;
      image->GetBounds(&b, FALSE);
      // Moves the image from its own left top corner to 1000 units beyond the grown right edge.
      // With that edge at 5000 its left side lands at 6000, and the top stays level.
      image->Move(b.left, ElemTop(b), grown.right + 1000, ElemTop(grown));
      image->RecalcBounds(TRUE);
      if (add) {
        // Ownership must leave the smart pointer here, or it would delete an image that the
        // document holds.
        EBitmap* placed = image.release();
        doc->AddElement(placed, true);
        CRect area;
        placed->GetBounds(&area, TRUE);
        doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
      } else {
        // The caller gets a clone and the original is freed on return. On the add path result
        // stays null, so null there does not mean failure.
        result = image->Clone();
      }
    }
  }
  doc->InvalidateSelectionBounds(view);
  return result;
}

// ---------------------------------------------------------------- export

void ExportImageSize(int docWidth, int docHeight, const SelectionExportSettings& s, int* width, int* height) {
  *width = static_cast<int>(std::floor(docWidth / 10000.0 * s.xResolution + 2.0 * s.borderX));
  *height = static_cast<int>(std::floor(docHeight / 10000.0 * s.yResolution + 2.0 * s.borderY));
}

namespace {

constexpr UINT kStrOperationFailed = 2715;

void ReportSaveFailure(const CString& fileName, int code) {
  // The log receives the file name and the error code, while the user sees just a general message.
  CString text;
  text.Format(LoadStringId(IDS_SELECTION_EXPORT_FAILED).GetString(), fileName.GetString(), code);
  GetDocApp().LogError(text);
  AfxMessageBox(kStrOperationFailed, MB_OK);
}

imaging::ImageFormat FormatOfName(const CString& fileName) {
  const imaging::ImageFormat f = imaging::FormatForExtension(PathFromCString(fileName));
  return f == imaging::ImageFormat::Unknown ? imaging::ImageFormat::Bmp : f;
}

// The flags differ from those in ConvertSelectionToBitmap, so the two routes can measure the same
// selection differently.
CRect SelectionBox(SDoc& doc) {
  CRect sel = doc.GetSelectionBounds(true, 0, false);
  sel.NormalizeRect();
  return sel;
}

bool EmptyBox(const CRect& r) {
  return r.IsRectEmpty() || (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
}

}  // namespace

bool WriteSelectionImage(SDoc& doc, const SelectionExportSettings& s) {
  const CRect sel = SelectionBox(doc);
  int width = 0, height = 0;
  ExportImageSize(sel.Width(), sel.Height(), s, &width, &height);
  RasterImage pixels;
  const bool made = width >= 1 && height >= 1 && width <= imaging::kMaxSide && height <= imaging::kMaxSide &&
                    static_cast<long long>(width) * height <= imaging::kMaxResultPixels &&
                    pixels.Create(width, height, 24, ColorOrder::BGR, VIEW_TOP_LEFT);
  // Failures of size, fill or render return false without a message; the report below is for
  // saving.
  if (!made || !pixels.Fill(doc.m_pageColor)) return false;
  pixels.SetResolution(s.xResolution, s.yResolution);
  if (!RenderSelectionBitmap(doc, nullptr, &pixels, sel.left, sel.top, sel.right, sel.bottom, s.borderX, s.borderY))
    return false;
  if (pixels.ViewPerspective() != VIEW_TOP_LEFT) pixels.ChangeViewPerspective(VIEW_TOP_LEFT);
  if (s.bitsPerPixel < 16 && s.bitsPerPixel > 0) pixels.ChangeColorResolution(s.bitsPerPixel);
  // An empty file name is turned into NotFound, so it takes the same reporting path as a failed
  // save. A compression of 0 or less is passed on as -1.
  const imaging::CodecError error =
      s.fileName.IsEmpty() ? imaging::CodecError::NotFound
                           : imaging::SaveImage(PathFromCString(s.fileName), pixels, FormatOfName(s.fileName),
                                                s.compression > 0 ? s.compression : -1);
  if (error != imaging::CodecError::None) {
    ReportSaveFailure(s.fileName, -static_cast<int>(error));
    return false;
  }
  return true;
}

SelectionExportSettings RememberedExportSettings(const CString& fileName, int compression) {
  SelectionExportSettings s;
  s.fileName = fileName;
  s.compression = compression;
  // The fallbacks are the defaults of SelectionExportSettings, so a first export without a stored
  // profile behaves like a fresh structure.
  s.xResolution = static_cast<int>(GetProfileInt("Preference", "LastExportResolutionX", 100));
  s.yResolution = static_cast<int>(GetProfileInt("Preference", "LastExportResolutionY", 100));
  s.borderX = static_cast<int>(GetProfileInt("Preference", "LastExportBordureX", 10));
  s.borderY = static_cast<int>(GetProfileInt("Preference", "LastExportBordureY", 10));
  s.bitsPerPixel = static_cast<int>(GetProfileInt("Preference", "LastExportBitPerPixel", 24));
  return s;
}

bool ExportSelectionImage(SDoc& doc, const CString& fileName, int compression,
                          const std::function<bool(SelectionExportSettings&)>& ask) {
  if (EmptyBox(SelectionBox(doc))) {
    // The selection stays on the whole drawing afterwards. The second test catches a drawing with
    // nothing to measure.
    doc.SelectAll();
    if (EmptyBox(SelectionBox(doc))) return false;
  }
  SelectionExportSettings s = RememberedExportSettings(fileName, compression);
  if (!ask) return WriteSelectionImage(doc, s);
  if (!ask(s)) return false;
  // ask receives the settings by reference and could change the name; the caller's name is put
  // back so that the file written and the name remembered agree.
  s.fileName = fileName;
  const bool written = WriteSelectionImage(doc, s);
  // Reached whether or not the file was written, so the chosen settings survive a failed save; a
  // cancel has already returned.
  WriteProfileString("Preference", "LastExportName", fileName.GetString());
  WriteProfileInt("Preference", "LastExportResolutionX", s.xResolution);
  WriteProfileInt("Preference", "LastExportResolutionY", s.yResolution);
  WriteProfileInt("Preference", "LastExportBordureX", s.borderX);
  WriteProfileInt("Preference", "LastExportBordureY", s.borderY);
  WriteProfileInt("Preference", "LastExportBitPerPixel", s.bitsPerPixel);
  WriteProfileInt("Preference", "LastExportCompression", s.compression);
  return written;
}

WebImageNames WebImageFileNames() {
  auto named = [](const CString& last, const char* suffix) {
    // The first dot of the file's own name: a dot in a folder name is not its extension.
    const int slash = std::max(last.ReverseFind('/'), last.ReverseFind('\\'));
    // For "C:\my.site\logo.v2.bmp" the search starts after the last slash, finds the dot after
    // "logo" and gives "C:\my.site\logo_Big.bmp". Without a slash both searches give -1 and it
    // starts at 0.
    const int dot = last.Find('.', slash + 1);
    return dot < 0 ? CString() : last.Left(dot) + suffix + ".bmp";
  };
  WebImageNames names;
  names.big = named(GetProfileString("Preference", "LastExportName", ""), "_Big");
  // With no name remembered, the fallback gives "A_Small.bmp".
  names.small = named(GetProfileString("Preference", "LastExportName", "A.BMP"), "_Small");
  return names;
}

WebImageNames WriteWebImages(SDoc& doc) {
  // A copy of the selected elements stands in for the drawing.
  SDoc scratch;
  // The renders fill their background with this colour, so the scratch document needs the
  // drawing's own.
  scratch.m_pageColor = doc.m_pageColor;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    // Clones are scaled, hidden and erased below, which leaves the drawing's own elements
    // untouched.
    SElem* copy = e->Clone();
    if (!copy) continue;
    copy->Select(TRUE);
    scratch.AppendElement(copy);
  }
  // The clones were selected one by one, so the scratch document's selection record is rebuilt
  // before its bounds are asked for.
  scratch.RecomputeSelectionKinds(scratch.m_elements);
  CRect sel = scratch.GetSelectionBounds(true, 1, true);
  sel.NormalizeRect();
  const int side = std::max(sel.Width(), sel.Height());
  if (side <= 0) return {};
  // Integer division gives a whole factor: a side of 30000 gets 2 and grows to 60000. A side above
  // 80000 gets 0 and is not scaled.
  const int k = 80000 / side;
  if (k > 0.001) scratch.ScaleSelection(k, 0);

  SelectionImageOptions picture;
  picture.xResolution = picture.yResolution = 100;
  picture.borderX = picture.borderY = 10;
  picture.bitsPerPixel = 24;
  // Deselecting the clones is what lets the loop below tell them from the picture. The call also
  // stores 100, 10 and 24 in the profile once the bitmap exists, and the two exports read these
  // back.
  ConvertSelectionToBitmap(&scratch, nullptr, true, picture, true);
  // The converted elements go: only the picture is left selected.
  for (SElem* e : scratch.m_elements)
    if (!e->IsSelected()) e->m_erased = 1;

  WebImageNames written;
  // Hiding the source leaves the halved copy as the selection, which is what the export then
  // renders.
  resample::ReduceImageResolution(&scratch, nullptr, 2.0, true);
  const CString big = WebImageFileNames().big;
  // An empty name makes the export fail, and written.big then stays empty.
  if (ExportSelectionImage(scratch, big, 2)) written.big = big;
  // This works on the halved copy, not on the first picture: a side of 820 pixels goes to 410 and
  // then to about 102.
  resample::ReduceImageResolution(&scratch, nullptr, 4.0, true);
  // Exports without ask do not store a name, so the small file is named after the same base as the
  // big one.
  const CString small = WebImageFileNames().small;
  if (ExportSelectionImage(scratch, small, 2)) written.small = small;
  return written;
}
