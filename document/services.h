// What the document needs of the subsystems above it: the view that shows it
// and the application. The view and the application implement these; tests
// use small doubles. Program-wide settings that the document reads are here
// too, each with its start-up default.
#pragma once

#include <filesystem>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "platform/cstring.h"
#include "platform/types.h"

class SDoc;

// The view as the document uses it, beyond the element view.
class DocView : public ElemView {
 public:
  // Document point of a client pixel.
  virtual CPoint DevToDoc(int x, int y) const = 0;
  CPoint DevToDocPoint(int x, int y) const override { return DevToDoc(x, y); }
  // Document rectangle of a client rectangle (left, bottom, right, top slots
  // as the element rectangles keep them).
  virtual CRect DevToDocRect(const CRect& device) const = 0;
  // The visible part of the client area, in client pixels.
  virtual CRect GetVisibleArea() const = 0;
  // When true, selection redraws repaint the whole client area.
  virtual bool FullInvalidate() const { return false; }
  // The selection tracker must be rebuilt around the new selection.
  virtual void DiscardTracker() {}
  // The selection marks (tracker handles) must be redrawn.
  virtual void InvalidateSelectionMarks() {}
  // The outline paths kept for the selection tracker are no longer valid.
  virtual void ClearOutlinePaths() {}
  // The current tool (1 the selection tool, 3 the text tool, 32 the
  // text-spacing tool); before an undo the view leaves the text tools.
  virtual int CurrentToolId() const { return 1; }
  virtual void LeaveTextEditing() {}
  // Scrolls the view by the pixels, as the auto-scroll of a tool does (the
  // text caret keeps itself visible this way).
  virtual void AutoScroll(int /*dx*/, int /*dy*/) {}
};

// What the document asks of the application.
class DocApp {
 public:
  virtual ~DocApp() = default;
  // Appends a line to the program's error log.
  virtual void LogError(const CString& /*message*/) {}
  // Asks where to save a document that has no usable path; false on cancel.
  virtual bool AskSaveAsPath(SDoc& /*doc*/, CString& /*path*/) { return false; }
  // The folder that File Save and Save As start in.
  virtual void SetDocumentsFolder(const CString& /*folder*/) {}
};

DocApp& GetDocApp();
void SetDocApp(DocApp* app);  // null: the silent default

// Saves carry the fonts the texts use.
inline int g_embedFonts = 0;
// Number of undo steps kept; 0 keeps none.
inline int g_undoLimit = 40;
// Bitmaps are recorded for undo only while this is above 0.
inline int g_nbImageUndo = 1;
