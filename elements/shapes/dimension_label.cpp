// CLignesCotes: the recalculation that every change ends with: bounds,
// measure, label text, the label itself and its position.

#include <algorithm>
#include <climits>
#include <cstring>

#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/shape_io.h"
#include "elements/text_style.h"
#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "platform/gfx/gdi.h"

using namespace shapes;

namespace {

// Saves the current text style and puts it back at the end of a scope.
class TextStyleScope {
public:
    TextStyleScope() : m_saved(CurrentTextStyle) {}
    ~TextStyleScope() { CurrentTextStyle = m_saved; }

private:
    ElemTextStyle m_saved;
};

}  // namespace

// Each step feeds the next: the box of the points gives a new label its first position, the text
// must be final before the label can be centred, and the label's box can join the bounds only
// after it has moved. While printing, the measure and text steps are left out, so the label keeps
// its string, but it is still placed and still widens the bounds.
void CLignesCotes::RecalcBounds(int)
{
    const CPoint as = Transformed(m_anchorStart), ls = Transformed(m_lineStart), le = Transformed(m_lineEnd),
                 ae = Transformed(m_anchorEnd), lp = Transformed(m_labelPos), v = Transformed(m_vertex);
    // 1-2: the box of the reference points (and of the arc).
    long long minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    // The box starts inside out, with minima at INT_MAX and maxima at INT_MIN, so the first point
    // taken sets all four sides.
    auto take = [&](CPoint p) {
        minX = std::min<long long>(minX, p.x);
        minY = std::min<long long>(minY, p.y);
        maxX = std::max<long long>(maxX, p.x);
        maxY = std::max<long long>(maxY, p.y);
    };
    for (CPoint p : {as, ls, le, ae}) take(p);
    // Kind 3 measures an angle at m_vertex. Its arc can bulge past the four end points, so the
    // flattened arc points are taken as well.
    if (m_kind == 3) {
        take(v);
        for (const CPoint& p : FlattenArc(20)) take(p);
    }
    // A level dimension with all its points at y = 500 gets the box 500 to 501, so later steps
    // have a height to work with.
    if (minX == maxX) maxX = minX + 1;
    if (minY == maxY) maxY = minY + 1;
    auto store = [&] {
        SetBounds(ElemRect(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX),
                           static_cast<int>(maxY)));
    };
    store();

    ElemTextService* text = GetElemTextService();
    if (!PrintingInProgress) {
        CString unitText;
        // 4: the measure.
        if (m_dynamicMeasure == 1) {
            if (m_kind != 3) {
                // The distance runs between the ends of the dimension line, not between the
                // anchors. With m_dynamicMeasure other than 1 this block is skipped and m_measure
                // keeps its value.
                m_measure = SCalcul::Distance(ls.x, ls.y, le.x, le.y);
                if (m_scale > 0) {
                    // Above level 102 ConvertLength delivers both the finished number and its unit
                    // name. Up to 102 the raw distance is just multiplied, and DeviceToUnit
                    // converts it further down.
                    if (g_formatLevel > 102) {
                        double number = 0.0;
                        SCalcul::ConvertLength(m_measure, 10000.0, m_scale, m_scaleUnit, &number, &unitText);
                        m_measure = number;
                    } else {
                        m_measure *= m_scale;
                    }
                }
            } else {
                const double a1 = SCalcul::GetVectorAngle(v.x, v.y, ls.x, ls.y);
                const double a2 = SCalcul::GetVectorAngle(v.x, v.y, le.x, le.y);
                // The difference is taken as a positive angle, and m_arcDirection picks the arc or
                // its complement. With start at 30 and end at 90 degrees, direction 0 gives 60 and
                // direction 1 gives 300; with the ends exchanged, direction 0 gives 300 and 1
                // gives 60.
                if (a2 <= a1) {
                    const double d = a1 - a2;
                    m_measure = m_arcDirection == 0 ? 360 - SCalcul::RadToDeg(d) : SCalcul::RadToDeg(d);
                } else {
                    const double d = a2 - a1;
                    m_measure = m_arcDirection == 1 ? 360 - SCalcul::RadToDeg(d) : SCalcul::RadToDeg(d);
                }
            }
        }
        // 5-6: the number.
        if (m_label && text) m_labelText = text->GetText(m_label);
        // A fixed measure keeps the text just read from the label; a number is formatted for it
        // only when that text is empty. A dynamic measure overwrites the text here.
        if (m_dynamicMeasure == 1 || m_labelText.IsEmpty()) {
            double value = m_measure;
            if (m_kind != 3 && (g_formatLevel <= 102 || m_scale == 0))
                value = SCalcul::DeviceToUnit(value, 10000.0, m_unit);
            SCalcul::RoundDecimals(&value, m_decimals);
            SCalcul::FormatDecimals(m_labelText, value, m_decimals);
        }
        // 7: the unit.
        CString shown = m_labelText;
        if (m_includeUnit == 1) {
            CString u;
            if (m_scale == 0)
                u = m_kind != 3 ? SCalcul::GetUnitName(m_unit)
                                : (m_isTrueType == 1 ? ElemString(2692) : CString(" "));
            else
                u = g_formatLevel <= 102 ? SCalcul::GetUnitName(m_unit) : unitText;
            shown = m_labelText + " " + u;
        }
        // 8-11: the label.
        store();
        if (text) {
            ElemView* view = ActiveElemView;
            if (!m_label) {
                m_label = text->CreateTextLine();
                if (m_label) {
                    // CurrentTextStyle is shared state. The dimension's own style sits there just
                    // while the label is set up, and the destructor puts the old one back at the
                    // end of this block.
                    TextStyleScope restore;
                    CurrentTextStyle.trueType = m_isTrueType;
                    CurrentTextStyle.faceName = m_fontName;
                    std::memcpy(&CurrentTextStyle.logFont, &m_logFont, sizeof(LOGFONTA));
                    CurrentTextStyle.height = m_textHeight;
                    // A provisional spot at the lower left of the bounds; for kinds 0 to 3 the
                    // label is centred on m_labelPos further down.
                    const CPoint d = view ? view->DocToDev(ElemLeft(m_bounds), ElemBottom(m_bounds))
                                          : CPoint(ElemLeft(m_bounds), ElemBottom(m_bounds));
                    ElemTextInit init;
                    init.text = shown;
                    init.heightInches = m_textHeight;
                    init.deviceX = d.x;
                    init.deviceY = d.y;
                    init.view = view;
                    init.fontName = m_fontName;
                    init.trueType = m_isTrueType;
                    init.logFont = &m_logFont;
                    init.fitHeight = 1;
                    text->InitText(m_label, init);
                    text->SetFont(m_label, view, nullptr, m_isTrueType, m_fontName);
                    m_label->SetPenColor(CurrentPen.lopnColor, 0);
                    m_label->SetBrushColor(CurrentBrush.lbColor, 0);
                    m_label->SetPenStyle(PS_NULL, 0);
                }
            } else if (m_dynamicMeasure == 1) {
                // An existing label gets a new string only under a dynamic measure, so fixed text
                // survives a recalculation.
                text->SetString(m_label, shown, nullptr, view);
            }
            if (m_label) {
                text->ResetCharPositions(m_label);
                m_label->RecalcBounds(1);
            }
        }
    }
    // 12: the label's place.
    if (m_label && m_kind >= 0 && m_kind <= 3) {
        CRect lb = BoundsOf(m_label, 0);
        // Move shifts by the difference of its two points. A label centred at (100, 100) with lp
        // at (400, 250) moves by (300, 150) and ends up centred on lp.
        m_label->Move(CenterX(lb), CenterY(lb), lp.x, lp.y);
        m_label->RecalcBounds(1);
        if (m_kind == 3) {
            lb = BoundsOf(m_label, 0);
            // A label that would cover the vertex of the angle is pushed away until its lower left
            // corner lies on the vertex.
            if (v.x >= ElemLeft(lb) && v.x < ElemRight(lb) && v.y >= ElemBottom(lb) && v.y < ElemTop(lb)) {
                m_label->Move(ElemLeft(lb), ElemBottom(lb), v.x, v.y);
                m_label->RecalcBounds(1);
            }
        }
    }
    // 13: the label widens the bounds.
    if (m_label) {
        const CRect lb = BoundsOf(m_label, 0);
        CRect b = m_bounds;
        SetBounds(ElemRect(std::min(ElemLeft(b), ElemLeft(lb)), std::min(ElemBottom(b), ElemBottom(lb)),
                           std::max(ElemRight(b), ElemRight(lb)), std::max(ElemTop(b), ElemTop(lb))));
    }
    // 14: never flat.
    CRect b = m_bounds;
    if (ElemBottom(b) == ElemTop(b)) SetBounds(ElemRect(ElemLeft(b), ElemBottom(b) - 1, ElemRight(b), ElemTop(b) + 1));
    // Read again because the line above may have replaced m_bounds; with the old copy the next
    // call would undo the added height.
    b = m_bounds;
    if (ElemLeft(b) == ElemRight(b)) SetBounds(ElemRect(ElemLeft(b) - 1, ElemBottom(b), ElemRight(b) + 1, ElemTop(b)));
}
