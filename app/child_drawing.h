// The drawing and its view behind a document window.
#pragma once

class SDoc;
class SView;

namespace pavrino::app {

class CChildFrame;

// The drawing the window holds; null for no window or a window holding no drawing.
SDoc* DrawingOf(CChildFrame* child);
// The view the window shows its drawing in; null for no window or no drawing view.
SView* ViewOf(CChildFrame* child);

}  // namespace pavrino::app
