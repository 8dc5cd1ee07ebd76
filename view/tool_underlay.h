// Previews drawn among the elements of a view while a tool is current.
#pragma once

#include <functional>

class CDC;
class SElem;
class SView;

// While the tool of that id is current the view draws the elements before
// the answer of at() first, then the underlay, then the rest: the shadow
// and perspective previews lie behind their sources. A null answer, or an
// element no longer in the drawing, draws the elements as usual.
using ToolUnderlayAt = std::function<SElem*()>;
using ToolUnderlay = std::function<void(SView* view, CDC* dc)>;
void SetToolUnderlay(int toolId, ToolUnderlayAt at, ToolUnderlay draw);
