// The shape and text elements as the makers of the file readers, and the
// parts shadows, compound paths and registration marks stand for in exports.

#include <algorithm>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/superpath.h"
#include "formats/format_services.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"

namespace {

// Appends the parts an element stands for and tells whether it is a container at all. True with
// nothing appended is possible, for instance for a shadow without a source; false means the
// element is none of the three kinds. The pointers are the ones the element itself holds, not
// copies, and parts is not cleared first.
bool ShapeExportParts(SElem* element, std::vector<SElem*>& parts)
{
    if (auto* shadow = dynamic_cast<CShadow*>(element)) {
        if (shadow->m_source)
            parts.push_back(shadow->m_source);
        return true;
    }
    if (auto* compound = dynamic_cast<CSuperPath*>(element)) {
        if (compound->m_fittedText)
            parts.push_back(compound->m_fittedText);
        if (compound->m_pathPart)
            parts.push_back(compound->m_pathPart);
        return true;
    }
    if (auto* marks = dynamic_cast<CRegistre*>(element)) {
        for (EPath* p : marks->m_paths)
            parts.push_back(p);
        return true;
    }
    return false;
}

// A named type rather than a lambda, so that InstallFormatServices can ask the stored function for
// its target and see that it is already wrapped. A second wrapping would only put another layer in
// front of the earlier route.
struct TextLineOutlines {
    // The route in place before wrapping; it may be empty, and then an element that is not a text
    // line gives no outlines.
    std::function<std::vector<EPath*>(SElem*)> previous;
    std::vector<EPath*> operator()(SElem* text) const
    {
        std::vector<EPath*> out;
        if (auto* t = dynamic_cast<ETextLine*>(text))
            t->ConvertToPaths(nullptr, ScreenMeasureDC(), out, 1, 0, -1);
        else if (previous)
            out = previous(text);
        return out;
    }
};

}  // namespace

// Fills the shared service table and the document's export rule. The entries that take an existing
// element check its type by dynamic_cast, so an element of another kind is left alone. groupLeaves
// is not set here.
void InstallFormatServices()
{
    FormatElementServices& s = GetFormatElementServices();
    s.makeCircle = [](int left, int bottom, int right, int top) -> SElem* {
        return new ECircle(left, bottom, right, top);
    };
    s.makeEllipse = [](int left, int bottom, int right, int top) -> SElem* {
        // Sorts the corners, as the rectangle may come in any order: (10, 5, 2, 9) becomes (2, 5,
        // 10, 9).
        return new EEllipse(std::min(left, right), std::min(bottom, top), std::max(left, right),
                            std::max(bottom, top));
    };
    s.setArcPoints = [](SElem* ellipse, int sx, int sy, int ex, int ey) {
        if (auto* e = dynamic_cast<EEllipse*>(ellipse))
            e->SetArcPoints(sx, sy, ex, ey);
    };
    s.makeText = [](const CString& text, double size, int x, int y, const FormatTextFont& font,
                    bool scaleToSize) -> SElem* {
        auto* t = new ETextLine;
        const LOGFONTA lf = font.logFont;
        // The log font goes in only when the caller marked it as filled; otherwise InitText gets
        // null and has the face name and the TrueType flag to go by.
        t->InitText(text, size, x, y, ScreenMeasureDC(), nullptr, font.faceName, font.trueType ? 1 : 0,
                    font.hasLogFont ? &lf : nullptr, scaleToSize);
        t->RecalcBounds(1);
        return t;
    };
    s.textLine = [](SElem* text, double& ascent, double& descent, double& advance) {
        auto* t = dynamic_cast<ETextLine*>(text);
        // Two entries are the least that give a distance: the advance is taken from the first to
        // the last, so m02 values of 1000 and 4200 give 3200.
        if (!t || t->GetCount() < 2)
            return false;
        const CCaractere& first = t->Char(0);
        const CCaractere& end = t->Char(t->GetCount() - 1);
        advance = end.transform.m02 - first.transform.m02;
        // Also keeps the division below from a zero ascent. advance is already written by now, but
        // the bounds fallback in TextLineMetrics sets it afresh.
        if (!first.trueType || first.outlineAscent <= 0)
            return false;
        // A letter's glyph units rise 10000 to the font's outline ascent;
        // the cell is the font's text ascent and descent.
        const double unit = ETextLine::GetCharScale(first) * 10000.0 / first.outlineAscent;
        // With a character scale of 0.5 and an outline ascent of 800, unit is 6.25, so a text
        // ascent of 900 gives 5625.
        ascent = unit * first.textAscent;
        descent = unit * first.textDescent;
        return true;
    };
    s.currentFont = [] {
        const CurrentTextSettings& settings = TextSettings();
        FormatTextFont f;
        f.faceName = settings.fontName;
        f.trueType = settings.fontKind == 1;
        f.ownFont = settings.fontKind == 1 ? 0 : 1;
        // Copied for either font kind; hasLogFont decides whether makeText uses it.
        f.logFont = settings.trueTypeFont;
        f.hasLogFont = settings.fontKind == 1;
        return f;
    };
    s.mirrorChars = [](SElem* text) {
        if (auto* t = dynamic_cast<ETextLine*>(text))
            t->MirrorChars();
    };
    s.rotateChars = [](SElem* text, int x, int y, double angle) {
        if (auto* t = dynamic_cast<ETextLine*>(text))
            t->RotateCharsAbout(angle, x, y);
    };
    // Text lines give their outlines directly; other texts keep the route
    // installed before (the group element's text services), wrapped once
    // however often the services are installed.
    if (!s.textOutlines.target<TextLineOutlines>())
        s.textOutlines = TextLineOutlines{s.textOutlines};
    SDoc::s_exportParts = &ShapeExportParts;
}
