#pragma once
// Interfaces through which elements reach the subsystems above them (the view,
// the document's history, the cutting engine, the export writers, the envelope
// tool).  The higher subsystems implement them; tests use small doubles.

#include "platform/types.h"

class CString;
class SElem;

// The view as the elements use it: document <-> device conversions, repaint
// and the display unit.  Document y grows upward, device y downward.
class ElemView {
public:
    virtual ~ElemView() = default;
    virtual CPoint DocToDev(int x, int y) const = 0;
    // Converted corner by corner, not reordered: callers normalise.
    virtual CRect DocToDevRect(int left, int bottom, int right, int top) const = 0;
    virtual void InvalidateArea(const CRect* deviceRect, BOOL erase) = 0;
    // A length in document units expressed in the user's display unit.
    virtual double ToDisplayUnit(double docLength) const = 0;
};

// Applies a delta history entry (a move, a resize, a node move recorded by the
// document) to an element in either direction and records the inverse entry.
class ElemDeltaHistory {
public:
    virtual ~ElemDeltaHistory() = default;
    virtual void UndoInto(SElem* snapshot, SElem* element, int pushRedo) = 0;
    virtual void RedoInto(SElem* snapshot, SElem* element, int pushRedo) = 0;
};

// Installed by the document at start-up; null until then.
ElemDeltaHistory* GetElemDeltaHistory();
void SetElemDeltaHistory(ElemDeltaHistory* history);

// Text sink of the Illustrator and EPS writers.
class ElemTextOutput {
public:
    virtual ~ElemTextOutput() = default;
    virtual void WriteString(const CString& text) = 0;
};

// The envelope distortion grid.
class ElemDistortionGrid {
public:
    virtual ~ElemDistortionGrid() = default;
    virtual int FindBox(int x, int y) const = 0;
    virtual void WarpPoint(int box, int x, int y, CPoint* out) const = 0;
};

// Colour names of the palette window, used by the information lines.
class ElemColorNames {
public:
    virtual ~ElemColorNames() = default;
    virtual CString GetColorName(COLORREF color) const = 0;
    // Appends the colour with an empty name when it is not listed yet.
    virtual void AddColorIfMissing(COLORREF color) = 0;
};

// Null while the palette window is closed.
ElemColorNames* GetOpenPaletteWindow();
void SetOpenPaletteWindow(ElemColorNames* palette);

// Cutting engine types; defined by the cutting subsystem.
class CCutInfo;
class NDecoupe;
