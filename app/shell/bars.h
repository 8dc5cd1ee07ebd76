// The main window's bars: what each is, where it docks, what it shows at
// start, and the bookkeeping around them (visible-bar mask kept over printing,
// the saved layout check, the top-row rule for tool option bars).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace pavrino::app {

enum class Bar {
  kDimensionLines, kBitmapTools, kToolsPalette, kManipulation, kSegment, kArc, kRegister, kCurve,
  kCircle, kPolygon, kZoom, kColour, kSelection, kText, kErase, kJustification, kStandard,
  kStatusBar, kFontMaker, kWeb, kClipArt, kTouchUp, kLogoDatabase, kEngraving
};
inline constexpr int kBarCount = 24;

// The engraving bar: its window id and the string id of its caption.
inline constexpr unsigned kEngravingBarId = 98500;

enum class DockSide { kTop, kLeft, kRight, kBottom, kFloat };

struct BarInfo {
  Bar bar;
  const char* name;       // object name, also the key of the saved layout
  unsigned windowId;      // the bar's window id
  unsigned captionString; // 0: none
  DockSide dock;          // side of the first docking
  bool topOnly;           // may dock at the top only
  bool shownAtStart;
  bool keepsSavedVisibility;  // visibility comes from the saved layout
  int imageWidth, imageHeight;
  std::vector<unsigned> buttons;  // command ids, 0 = separator
};

// In creation order.
const std::vector<BarInfo>& BarTable();
const BarInfo& Info(Bar bar);
const BarInfo* FindBarByWindowId(unsigned id);
// Docking order at creation.
const std::vector<Bar>& CreationDockOrder();

// Bit of each bar in the visible-bars mask, -1 for bars it does not hold.
int MaskBit(Bar bar);
// Builds the mask from a visibility query.
template <class IsVisible>
std::uint32_t VisibleBarsMask(IsVisible isVisible) {
  std::uint32_t mask = 0;
  for (const auto& b : BarTable()) {
    const int bit = MaskBit(b.bar);
    if (bit >= 0 && isVisible(b.bar)) mask |= 1u << bit;
  }
  return mask;
}
// Index n (as printing uses it) -> 0 or 1 from the mask.
bool WasBarVisible(std::uint32_t mask, unsigned n);
// The bar printing restores at index n (nothing for unused indexes).
bool BarOfVisibleIndex(unsigned n, Bar& bar);

// A saved layout is used only when every bar it names exists and it is not empty.
bool VerifyBarNames(const std::vector<std::string>& savedNames);

// Option bars hidden when they sit in the Standard bar's row before another
// option bar is shown there, in the order they are looked at.
const std::vector<Bar>& TopRowOptionBars();
// Whether an option bar with window rectangle r sits in the Standard bar's
// row (s): same top, or for the Justification bar any overlap once r is
// shifted to x = 0.
bool SitsInStandardRow(Bar bar, CRect r, const CRect& s);
// Where ShowAndDockBar docks an option bar: right of the Standard bar, 5
// pixels apart, in its row; false when the Standard bar reaches the frame's
// right edge (the bar then stays where showing it put it).
bool OptionBarDockRect(const CRect& frame, const CRect& standardBefore, const CRect& standardAfter,
                       CRect& out);

// The tool-bar dialog's list: string id and bar, in order.
struct BarListEntry {
  unsigned stringId;
  Bar bar;
};
const std::vector<BarListEntry>& ToolBarDialogEntries();

// The bars EnableBars touches (the Logo database bar is always disabled after it).
const std::vector<Bar>& EnableBarsOrder();

// Status bar panes: id and the prototype text that sets the width.
struct StatusPane {
  unsigned id;
  const char* prototype;
};
const std::vector<StatusPane>& StatusPanes();
inline constexpr unsigned kPaneSize = 33206;
inline constexpr unsigned kPanePosition = 33207;
inline constexpr unsigned kPaneClock = 33205;

}  // namespace pavrino::app
