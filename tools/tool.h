// The tool framework: one global object per tool class, registered under its
// tool id; the current-tool switch; the state every tool shares (rubber-band
// pen, down point, current point) and the XOR helpers of rubber bands.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"

class CDC;
class CPen;
class SElem;
class SView;

// Mouse-message key flags.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8 };

// Virtual-key codes the view and the tools look at.
enum : UINT {
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_ADD = 107,
  VK_F10 = 121,
  VK_SCROLL = 145,
  VK_OEM_PLUS = 187,
};

// Tool ids of the tools used by name in the view and the tools.
enum : int {
  kToolBrise = 0,
  kToolSel = 1,
  kToolMan = 2,
  kToolTex = 3,
  kToolSeg = 4,
  kToolArc = 5,
  kToolZoo = 12,
  kToolColBmp = 22,
  kToolSegFrom = 27,
  kToolArcFrom = 28,
  kToolEspacement = 32,
  kToolJust = 46,
  kToolCiseauFerme = 47,
  kToolScalora = 49,
  kToolVisualTrans = 50,
  kToolPerspective = 53,
  kToolShadow = 55,
  kToolRotation3d = 56,
  kToolNull = 57,
};

class STool {
 public:
  explicit STool(int id);
  virtual ~STool();
  STool(const STool&) = delete;
  STool& operator=(const STool&) = delete;

  // The 17 operations, in this order.
  virtual void Deactivate(SView* view, CDC* dc);
  virtual const char* GetName() const { return "STool"; }
  virtual void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y);
  virtual void OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y);
  virtual void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y);
  virtual void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y);
  virtual void OnChar(SView* view, CDC* dc, UINT ch, UINT repeat, UINT flags);
  virtual void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags);
  virtual void Reset(SView* view);
  virtual void BeforeHScroll(SView* view, CDC* dc);
  virtual void AfterHScroll(SView* view, CDC* dc, int dx);
  virtual void BeforeVScroll(SView* view, CDC* dc);
  virtual void AfterVScroll(SView* view, CDC* dc);
  virtual void OnRButtonDown(SView* view, CDC* dc, UINT flags, int x, int y);
  virtual void OnRButtonUp(SView* view, CDC* dc, UINT flags, int x, int y);
  // Undo or Redo is about to move the history: a gesture that changed the
  // drawing without a step of its own ends first. Nothing by default.
  virtual void BeforeHistoryStep(SView* view);
  // A command of the window (menu, key, bar button, colour palette) is about
  // to run while `view` shows its drawing: a gesture that put something in
  // that drawing without a step of its own gives it up first, so that no
  // step of the command holds it and the command's change is not undone by
  // the gesture later. Nothing by default.
  virtual void BeforeCommand(SView* view);
  // The shape a drag is drawing, not yet in the drawing, whose size the
  // status bar shows meanwhile; null when none is (the default).
  virtual SElem* ShapeBeingDrawn() const { return nullptr; }

  int GetId() const { return m_id; }

 protected:
  const int m_id;
  SElem* m_element = nullptr;  // under construction, owned until handed over
  void* m_textWord = nullptr;
};

// ---- program-wide state of the framework ----
struct ToolShared {
  int currentTool = kToolSel;
  std::unique_ptr<CPen> rubberPen;  // dotted red, present during a gesture
  CPoint downPoint;                 // document units
  CPoint lastDevicePoint;           // client pixels
  CPoint currentPoint;              // document units
};
ToolShared& Tools();

inline int GetCurrentToolId() { return Tools().currentTool; }

// The tools that show, until the user confirms it, what they make of the
// drawing as it stands: the 3-D rotation (its sources hidden meanwhile),
// the shadow and the perspective. A step undone or redone meanwhile ends
// them first, as leaving them does.
inline bool LeavesToolForHistory(int id) {
  return id == kToolRotation3d || id == kToolShadow || id == kToolPerspective;
}

// Shared keyboard flags.
inline bool g_shiftDown = false;
inline bool g_ctrlDown = false;
inline bool g_altDown = false;

// A letter pressed with Ctrl or Alt belongs to the menus' keys: it runs
// their command or, unavailable, nothing; the tools' letters are no
// fallback for it.
inline bool MenuModifierDown() { return g_ctrlDown || g_altDown; }

// Registry.
const std::vector<STool*>& ToolRegistry();
STool* FindTool(int id);
// Switches the current tool (view and dc may be null).
void SetCurrentTool(SView* view, CDC* dc, int id, BOOL notify);
// Context menu resource of a tool id; 0 leaves the view's menu unchanged.
int ContextMenuOfTool(int id);

// Creates the rubber-band pen when absent; deletes it.
void EnsureRubberPen();
void DeleteRubberPen();
// Hook for the mouse capture; the view forwards it to its window.
void CaptureMouse(SView* view, bool capture);

// ---- XOR helpers ----
void PrepareXorDC(SView* view, CDC* dc);
void DrawXorRect(CDC* dc, int x1, int y1, int x2, int y2);
// The same rectangle in a pen of the tool's own instead of the dotted one.
void DrawXorRect(CDC* dc, CPen* pen, int x1, int y1, int x2, int y2);
void DrawXorLine(CDC* dc, int x1, int y1, int x2, int y2);
void DrawXorArc(SView* view, CDC* dc, int x1, int y1, int x2, int y2, int x3, int y3);

// Creates the standard tool objects once (the registry's lookups call it).
void EnsureToolsRegistered();
