// The drawing and its view behind a document window, and the tests on a
// drawing's elements that several commands make.
#pragma once

class SDoc;
class SElem;
class SView;

namespace pavrino::app {

class CChildFrame;

// The drawing the window holds; null for no window or a window holding no drawing.
SDoc* DrawingOf(CChildFrame* child);
// The view the window shows its drawing in; null for no window or no drawing view.
SView* ViewOf(CChildFrame* child);
// The drawing the window's drawing view shows; null for no window or no
// drawing view.
SDoc* DocumentOf(CChildFrame* child);
// Whether the drawing holds any element not erased; false for no drawing.
bool HasLiveElement(const SDoc* doc);
// A picture element that is selected and not erased; false for null.
bool IsLiveSelectedImage(SElem* e);

}  // namespace pavrino::app
