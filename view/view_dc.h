// A drawing context for measuring and drawing on a view: the view's client
// context when it has a window, else the screen's measuring context (text
// metrics stay right for a view that is not shown).
#pragma once

#include <memory>

#include "text/text_settings.h"
#include "view/view.h"

struct ViewDC {
  explicit ViewDC(SView& view) : owned(view.CreateClientDC()) {}
  CDC* get() const { return owned ? owned.get() : ScreenMeasureDC(); }
  std::unique_ptr<CDC> owned;
};
