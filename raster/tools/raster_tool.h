// What the tools that work on the picture under the pointer share: their ids,
// how they find the image they act on, how one image change is recorded for
// undo, kept the right way up and repainted, and the hooks through which they
// reach the user (wait cursor, one-number prompt, progress with Cancel,
// status-bar prompt) without any toolkit header.
#pragma once

#include <functional>
#include <memory>

#include "platform/types.h"

class CProgressSink;
class EBitmap;
class SDoc;
class SElem;
class SView;

// Tool ids of the picture tools.
enum : int {
  kToolColorReplace = 21,   // SToolColBmp
  kToolPaintBmp = 23,       // SToolFillBmp
  kToolTransBmp = 24,       // SToolTransBmp
  kToolModifColorBmp = 25,  // SToolModifColorBmp
  kToolFlipBmp = 26,        // SToolFlipBmp
  kToolMerge = 36,          // SToolMerge
  kToolBmpRegion = 37,      // SToolBmpRegion
  kToolBlackWhite = 42,     // STool_Noir_Blanc
};

// Strings the family shows.
enum : UINT {
  kStrGroupRefused = 2515,     // the operation is refused on a group
  kStrUndoImageChange = 2418,  // undo label of a picture change
};

namespace rastertool {

// ---- finding the target ----

// The topmost live picture under the client point, by a walk of the whole
// element list from the bottom of the stacking order up.  A live group under
// the point ends the walk: message 2515, no target.
EBitmap* FindTopmostImage(SView* view, int x, int y);

// The first live picture under the point, walking from the top down.  Groups
// are passed over unless stopAtGroup: then a hit group met before any picture
// gives message 2515 and no target.
EBitmap* FindFirstImageFromTop(SView* view, int x, int y, bool stopAtGroup);

// The picture that is the topmost live element under the point; null when
// the topmost element hit is anything else.  With openTemplates, a template
// on top gives the picture it holds when that picture is under the point.
EBitmap* ImageOnTop(SView* view, int x, int y, bool openTemplates);

// The picture a click means: the topmost live picture under the point, groups
// passed over (FindFirstImageFromTop without stopping at groups). When there
// is none, says why: message 2515 (break the group first) when a live group
// holding a picture lies under the point, else the prompt given (the tool's
// "click on a picture").
EBitmap* PictureClickedOrExplain(SView* view, int x, int y, UINT noPicturePrompt);

// Calls visit for every live picture under the point, bottom to top, as the
// walk meets it.  A hit live group ends the walk with message 2515; false
// then, true when the walk ran to the end.
bool ForEachImageUnder(SView* view, int x, int y, const std::function<void(EBitmap*)>& visit);

// ---- one change of a picture ----

// Keeps a picture's row order: remembers the view perspective of its pixels
// and, when an operation changed it, puts the rows back in the remembered
// order (the picture shows as it did).
class OrientationGuard {
 public:
  explicit OrientationGuard(EBitmap* image);
  ~OrientationGuard() { Restore(); }
  OrientationGuard(const OrientationGuard&) = delete;
  OrientationGuard& operator=(const OrientationGuard&) = delete;
  // Restores now (the destructor does it otherwise); true when rows moved.
  bool Restore();

 private:
  EBitmap* m_image;
  int m_view = 0;
};

// The undo step of a picture change: a copy of the picture under label when
// the image-undo setting allows it (always when alwaysRecord), then the
// document marked modified unless markModified is false.
void RecordImageChange(SDoc* doc, EBitmap* image, UINT label = kStrUndoImageChange, bool alwaysRecord = false,
                       bool markModified = true);

// Repaints the element's bounds through the view (client rectangle,
// normalised); nothing without a view.
void RepaintElement(SView* view, SElem* element);
// The same through the document's own invalidation of a document rectangle.
void InvalidateElement(SDoc* doc, SView* view, SElem* element);

// The picture pixel (column, row from the top) under a client point.
CPoint ClientToPixel(SView* view, EBitmap* image, int x, int y);

// The offset routine of the tracing tools: the point of pixel (px, py) of a
// picture whose placement slots are (r0 left, r1 lower edge, r2 right, r3
// upper edge) and whose size is width x height pixels, as a relative point:
// X = r2 + floor(px (r2 - r0) / width), Y = r3 - r1 - floor(py (r3 - r1) /
// height); (0, 0) when either size is 1 or less.
void PixelToDocPoint(CPoint* out, int px, int py, int r0, int r1, int r2, int r3, int width, int height);

// ---- the user's side ----

struct Hooks {
  // Shows (true) and takes down (false) the wait cursor.
  std::function<void(bool)> waitCursor;
  // Asks for one number: caption string id, initial value; false on Cancel.
  std::function<bool(SView*, UINT caption, double initial, double* value)> askReal;
  // A progress window with Cancel over the view (caption string id), or null.
  std::function<std::unique_ptr<CProgressSink>(SView*, UINT caption)> progress;
  // Puts a prompt (string id) in the status bar.
  std::function<void(UINT text)> statusPrompt;
};
Hooks& GetHooks();

// Shows the wait cursor for its lifetime.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace rastertool

// Creates the picture tools once and registers them under their ids.
void EnsureRasterToolsRegistered();
