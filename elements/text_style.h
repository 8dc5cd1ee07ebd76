#pragma once
// The current text style of the text subsystem: new texts, new templates and
// the owners of labels take it.  The text panel writes it; an owner that
// changes it for its own label puts it back before it returns.  It lives
// here, below the text library, because the shape elements read it.

#include <cstring>

#include "platform/cstring.h"
#include "platform/types.h"

struct ElemTextStyle {
    BOOL trueType = 1;
    CString faceName = "Arial";
    LOGFONTA logFont = [] {
        LOGFONTA lf;
        lf.lfHeight = 20;
        lf.lfWeight = 400;
        lf.lfOutPrecision = 3;
        lf.lfClipPrecision = 2;
        lf.lfQuality = 1;
        lf.lfPitchAndFamily = 0x22;
        std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
        return lf;
    }();
    double height = 0.5;  // inches
};

inline ElemTextStyle CurrentTextStyle;

// While 0, the template file writer turns a text's height into a font size
// through the font's ascent (a preference of the application, initially 1).
inline int TextSizePreference = 1;
