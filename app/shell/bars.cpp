/*
 * Keeps fixed tables of the bars, each built on its first call and then returned by reference, and
 * answers lookups and docking questions from them. The searches by bar, window id, saved name and
 * visible index walk BarTable. MaskBit, WasBarVisible and BarOfVisibleIndex share one numbering
 * and must change together: the first gives a bar its mask bit, the other two go from a printing
 * index to that bit and to the bar. The remaining lists are separate selections of bars, so a new
 * bar must be added to whichever of them should hold it.
 */
#include "app/shell/bars.h"

#include <algorithm>

namespace pavrino::app {

// The three flags in a row are topOnly, shownAtStart and keepsSavedVisibility: Standard's false,
// true, false lets it dock away from the top and opens it at start. Changing a name here makes
// VerifyBarNames refuse saved layouts that hold the old one.
const std::vector<BarInfo>& BarTable() {
  using D = DockSide;
  static const std::vector<BarInfo> table = {
      {Bar::kDimensionLines, "DimensionLines", 2266, 2882, D::kRight, false, false, false, 19, 19,
       {33238, 33237, 33240, 33241, 0, 33239, 33242}},
      {Bar::kBitmapTools, "BitmapTools", 2976, 2332, D::kRight, false, false, false, 19, 19,
       {33119, 0, 33126, 33249, 0, 33274, 33298, 0, 33140, 33141, 33143, 33225, 0, 33122, 33121, 33123,
        33137, 33275}},
      {Bar::kToolsPalette, "ToolsPalette", 2952, 2334, D::kFloat, false, true, false, 22, 22,
       {33089, 33109, 33077, 33291, 33379, 33064, 33065, 33069, 33070, 33072, 33061, 33058, 33204,
        33097, 33343, 33099, 33119, 33448, 33093, 33223, 33110, 33113}},
      {Bar::kManipulation, "Manipulation", 2940, 2336, D::kLeft, false, false, false, 19, 19,
       {33109, 33066, 0, 33179, 33252, 33074, 33075, 0, 33067, 33065, 33070, 33181, 0, 33340, 33354,
        33405, 33057}},
      {Bar::kSegment, "Segment", 2994, 2338, D::kRight, false, false, false, 19, 19,
       {33064, 33063, 0, 33066, 0, 33065, 0, 33067, 33405}},
      {Bar::kArc, "Arc", 2945, 2339, D::kRight, false, false, false, 19, 19,
       {33069, 33068, 33070, 0, 33071}},
      {Bar::kRegister, "Register", 3040, 0, D::kRight, false, false, false, 19, 19,
       {33212, 33248, 33213, 0, 33234, 0, 33299}},
      {Bar::kCurve, "Curve", 2967, 2340, D::kRight, false, false, false, 19, 19,
       {33072, 33073, 33074, 33075}},
      {Bar::kCircle, "Circle", 2983, 2341, D::kRight, false, false, false, 19, 19,
       {33061, 33062, 0, 33244, 33171, 0, 33115, 33043}},
      {Bar::kPolygon, "Polygon", 3007, 2342, D::kRight, false, false, false, 19, 19,
       {33058, 33060, 33059, 33245}},
      {Bar::kZoom, "Zoom", 3027, 2343, D::kTop, false, false, false, 19, 19,
       {33111, 0, 33265, 33112, 33113, 33114}},
      {Bar::kColour, "Colour", 2330, 2344, D::kRight, false, false, false, 19, 19,
       {33172, 33173, 0, 33014, 33013, 0, 33096}},
      {Bar::kSelection, "Selection", 3002, 2345, D::kRight, false, false, false, 19, 19,
       {33089, 33182, 0, 33045, 33044, 0, 33103, 33104, 33106, 33105, 33297, 33107, 33211, 33296, 0,
        33165, 33166, 33163, 33164}},
      {Bar::kText, "Text", 3009, 2346, D::kRight, false, false, false, 19, 19,
       {33077, 33200, 33008, 0, 2899, 0, 33302, 33303, 33290, 33184, 33210}},
      {Bar::kErase, "Erase", 59392, 2347, D::kRight, false, false, false, 19, 19,
       {33093, 33174, 33175, 33417}},
      {Bar::kJustification, "Justification", 3021, 2350, D::kRight, false, false, false, 19, 19,
       {33086, 33088, 33087, 33168, 33169, 33185, 33186, 33187, 33247, 0, 33292, 33294, 33293, 33359}},
      {Bar::kStandard, "Standard", 1, 2333, D::kTop, false, true, false, 33, 40,
       {57600, 57601, 57603, 57635, 57634, 57637, 57607, 33031, 33092, 33028, 33167, 57643, 33040}},
      {Bar::kStatusBar, "StatusBar", 59393, 0, D::kBottom, false, true, false, 0, 0, {}},
      {Bar::kFontMaker, "FontMaker", 2317, 2895, D::kRight, false, false, true, 16, 15,
       {33325, 33320, 33321, 33323, 33324, 33319}},
      {Bar::kWeb, "Web", 3067, 0, D::kRight, false, false, false, 16, 15, {33365, 33366}},
      {Bar::kClipArt, "ClipArt", 3087, 0, D::kRight, false, true, false, 120, 60,
       // The font chooser and the automatic vectorisation join this bar with
       // the clip-art commands: alone they would open a bar of large buttons
       // at start (both are on other bars meanwhile).
       {44, 45, 33395, 47}},
      {Bar::kTouchUp, "TouchUp", 61477, 0, D::kRight, false, false, false, 34, 35, {33274, 33298}},
      {Bar::kLogoDatabase, "LogoDatabase", 2322, 94621, D::kTop, true, false, true, 28, 20,
       {33390, 33393, 33394, 33397}},
      // The engraving fills and the drill points, for routers and engravers;
      // shown from the tool-bar dialog. Its window id is its caption's id.
      {Bar::kEngraving, "Engraving", kEngravingBarId, kEngravingBarId, D::kRight, false, false, false, 19, 19,
       {33380, 33381, 33382, 0, 33386}},
  };
  return table;
}

const BarInfo& Info(Bar bar) {
  for (const auto& b : BarTable())
    if (b.bar == bar) return b;
  // A Bar value without a row gets the first row, DimensionLines, so the reference is valid but
  // describes another bar; give each new enum value a row.
  return BarTable().front();
}

// Compares the window id, not the caption id: 2994 finds Segment, while its caption 2338 finds
// nothing and gives null. Callers must test for null, as there is no fallback row here.
const BarInfo* FindBarByWindowId(unsigned id) {
  for (const auto& b : BarTable())
    if (b.windowId == id) return &b;
  return nullptr;
}

// ToolsPalette, which floats, and StatusBar are the two bars left out. The order differs from
// BarTable's, so neither can stand in for the other.
const std::vector<Bar>& CreationDockOrder() {
  static const std::vector<Bar> order = {
      Bar::kStandard, Bar::kManipulation, Bar::kSegment, Bar::kArc, Bar::kCurve, Bar::kCircle,
      Bar::kPolygon, Bar::kZoom, Bar::kClipArt, Bar::kTouchUp, Bar::kColour, Bar::kSelection,
      Bar::kText, Bar::kErase, Bar::kWeb, Bar::kFontMaker, Bar::kLogoDatabase, Bar::kJustification,
      Bar::kBitmapTools, Bar::kDimensionLines, Bar::kRegister, Bar::kEngraving};
  return order;
}

// The numbers are neither the enum's values nor contiguous: 17 to 19, 21, 22 and 24 to 29 belong
// to no bar.
int MaskBit(Bar bar) {
  switch (bar) {
    case Bar::kStatusBar: return 0;
    case Bar::kStandard: return 1;
    case Bar::kToolsPalette: return 2;
    case Bar::kManipulation: return 3;
    case Bar::kSegment: return 4;
    case Bar::kArc: return 5;
    case Bar::kCurve: return 6;
    case Bar::kCircle: return 7;
    case Bar::kPolygon: return 8;
    case Bar::kZoom: return 9;
    case Bar::kColour: return 10;
    case Bar::kSelection: return 11;
    case Bar::kText: return 12;
    case Bar::kErase: return 13;
    case Bar::kJustification: return 14;
    case Bar::kFontMaker: return 15;
    case Bar::kDimensionLines: return 16;
    case Bar::kWeb: return 20;
    case Bar::kLogoDatabase: return 23;
    case Bar::kClipArt: return 30;
    // BitmapTools, Register, TouchUp and Engraving end here. Callers must test for -1 before
    // shifting by the result, as VisibleBarsMask does.
    default: return -1;
  }
}

// Indexes up to 18 are the bit itself and the next three jump over gaps: with only bit 20 (Web)
// set, index 19 gives true and index 20, which reads bit 21, gives false. Anything above 21 is
// false and never reaches the shift.
bool WasBarVisible(std::uint32_t mask, unsigned n) {
  unsigned bit;
  if (n <= 18) bit = n;
  else if (n == 19) bit = 20;
  else if (n == 20) bit = 21;
  else if (n == 21) bit = 30;
  else return false;
  return (mask >> bit) & 1u;
}

// On false the caller's bar is left unchanged; this happens for 17, 18 and 20, whose bits no bar
// owns.
bool BarOfVisibleIndex(unsigned n, Bar& bar) {
  for (const auto& b : BarTable()) {
    const int bit = MaskBit(b.bar);
    if (bit < 0) continue;
    // The reverse of the jumps in WasBarVisible: bit 20 becomes 19 and bit 30 becomes 21.
    // LogoDatabase's bit 23 becomes 99, outside the indexes WasBarVisible reads, so the mask holds
    // that bar but no index there reaches it.
    const unsigned idx = bit <= 18 ? static_cast<unsigned>(bit) : bit == 20 ? 19u : bit == 30 ? 21u : 99u;
    if (idx == n) {
      bar = b.bar;
      return true;
    }
  }
  return false;
}

// One unknown name rejects the whole list. The match is exact, including case; repeated names
// pass, and so does a list that lacks some bars.
bool VerifyBarNames(const std::vector<std::string>& saved) {
  if (saved.empty()) return false;
  for (const auto& name : saved) {
    const bool known = std::any_of(BarTable().begin(), BarTable().end(),
                                   [&](const BarInfo& b) { return name == b.name; });
    if (!known) return false;
  }
  return true;
}

const std::vector<Bar>& TopRowOptionBars() {
  // The freehand tool's bar too: it is shown the same way, and would stay
  // beside the next tool's bar.
  static const std::vector<Bar> bars = {Bar::kErase, Bar::kPolygon, Bar::kZoom, Bar::kManipulation,
                                        Bar::kCircle, Bar::kJustification, Bar::kText,
                                        Bar::kSelection, Bar::kSegment, Bar::kArc, Bar::kCurve};
  return bars;
}

bool SitsInStandardRow(Bar bar, CRect r, const CRect& s) {
  // The copy slides to the left edge with its width and height kept, so only the vertical position
  // and the width count for Justification. With s at (0,0,600,40), a bar at (700,10,900,30)
  // becomes (0,10,200,30) and overlaps; any other bar fails there, as top 10 is not 0.
  r.OffsetRect(-r.left, 0);
  if (bar == Bar::kJustification) {
    CRect i;
    return i.IntersectRect(r, s);
  }
  return r.top == s.top;
}

bool OptionBarDockRect(const CRect& frame, const CRect& standardBefore, const CRect& standardAfter,
                       CRect& out) {
  CRect r = standardAfter;
  // Returning here leaves out untouched, so the caller may use it only after true.
  if (r.right >= frame.right) return false;
  r.top = standardBefore.top;
  r.bottom = standardBefore.bottom;
  // The result has the Standard bar's width after the change but its old top and bottom, and the
  // shift uses its old width. Before (0,0,400,40) and after (0,2,400,42), in a frame whose right
  // is 1000, give (405,0,805,40).
  r.OffsetRect(standardBefore.Width() + 5, 0);
  out = r;
  return true;
}

// StatusBar, TouchUp and LogoDatabase have no entry. The string ids are mostly not the captions in
// BarTable: Selection is 4023 here and 2345 there.
const std::vector<BarListEntry>& ToolBarDialogEntries() {
  static const std::vector<BarListEntry> list = {
      {61450, Bar::kStandard}, {4032, Bar::kToolsPalette}, {4023, Bar::kSelection},
      {4003, Bar::kManipulation}, {4007, Bar::kSegment}, {4009, Bar::kArc}, {4011, Bar::kCurve},
      {4883, Bar::kCircle}, {61451, Bar::kPolygon}, {61452, Bar::kErase}, {61453, Bar::kColour},
      {4016, Bar::kJustification}, {61454, Bar::kZoom}, {61455, Bar::kFontMaker},
      {61456, Bar::kBitmapTools}, {61457, Bar::kDimensionLines}, {61458, Bar::kClipArt},
      {61459, Bar::kRegister}, {4012, Bar::kWeb}, {2346, Bar::kText}, {kEngravingBarId, Bar::kEngraving}};
  return list;
}

// Register, FontMaker, TouchUp and StatusBar are absent as well as the Logo database bar.
const std::vector<Bar>& EnableBarsOrder() {
  static const std::vector<Bar> bars = {
      Bar::kStandard, Bar::kToolsPalette, Bar::kManipulation, Bar::kSegment, Bar::kArc, Bar::kCurve,
      Bar::kCircle, Bar::kPolygon, Bar::kZoom, Bar::kClipArt, Bar::kSelection, Bar::kText,
      Bar::kErase, Bar::kColour, Bar::kJustification, Bar::kBitmapTools, Bar::kDimensionLines,
      Bar::kWeb, Bar::kEngraving};
  return bars;
}

// The texts are samples for measuring. The position sample leaves room for two signed numbers of
// six digits and six decimals, the "x,y" form that PageArea::mouseMoveEvent writes.
const std::vector<StatusPane>& StatusPanes() {
  static const std::vector<StatusPane> panes = {
      {0, ""},
      {kPaneSize, "H:0000.000000   L:0000.000000 Picas"},
      {kPanePosition, "-000000.000000,-000000.000000"},
      {59137, "MAJ"},
      {59138, "NUM"},
      {59139, "DEF"},
      {kPaneClock, "00:00AM"},
  };
  return panes;
}

}  // namespace pavrino::app
