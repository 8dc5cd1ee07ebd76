// CTemplate: drawing on screen and in print, the text line of a text frame
// and the bounds of its text.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/shape_io.h"
#include "elements/shapes/template.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

using namespace shapes;

namespace {

// Lines of a frame's text: every CR and every LF ends a line.
std::vector<CString> SplitLines(const CString& text)
{
    std::vector<CString> lines;
    CString current;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.Empty();
        } else {
            current += c;
        }
    }
    // The piece after the last break is added even when it is empty, so the list is not empty for
    // an empty text, and "A\n" gives "A" and "".
    lines.push_back(current);
    return lines;
}

// These map one coordinate. For a length, callers take the difference from the mapped 0, as in
// DevY(view, n) - DevY(view, 0), so that the position of the origin on screen cancels out.
int DevY(ElemView* view, int y) { return view->DocToDev(0, y).y; }
int DevX(ElemView* view, int x) { return view->DocToDev(x, 0).x; }

// The anchor x must fit the text alignment set in the DC: for a frame from 100 to 300, centred
// text is anchored at 200 and right-aligned text at 300. Values other than 1 and 2 count as left.
// Lines start at the frame's top edge and go down by step; ETO_CLIPPED cuts off what runs out of
// the frame.
void DrawTextLines(CDC* dc, const CRect& frame, const std::vector<CString>& lines, int alignment, int step)
{
    UINT align = TA_LEFT;
    int x = frame.left;
    if (alignment == 1) {
        align = TA_CENTER;
        x = (frame.left + frame.right) / 2;
    } else if (alignment == 2) {
        align = TA_RIGHT;
        x = frame.right;
    }
    dc->SetTextAlign(align | TA_TOP);
    int y = frame.top;
    for (const CString& line : lines) {
        dc->ExtTextOut(x, y, ETO_CLIPPED, &frame, line.GetString(), static_cast<UINT>(line.GetLength()), nullptr);
        y += step;
    }
}

}  // namespace

// The clip corners are in device units and may come in either order. An empty frame gets an
// outline and a letter for its kind, a text frame is drawn from m_text, and the other kinds leave
// the drawing to m_content.
void CTemplate::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int)
{
    if (m_erased || !view || !dc) return;
    CRect frame = DeviceRect(view, FrameRect());
    CRect clip(left, top, right, bottom);
    clip.NormalizeRect();
    CRect meet;
    // IntersectRect reports no overlap for an empty rectangle, so a frame that has shrunk to zero
    // width or height at this zoom is tested by its corner point instead.
    if (!meet.IntersectRect(frame, clip) && !(frame.IsRectEmpty() && clip.PtInRect(frame.TopLeft()))) return;
    const int saved = dc->SaveDC();
    // GDI draws dashed and dotted pens only at a width of 1, so the stored width is used just for
    // the two solid styles.
    int width = 1;
    if (m_framePen.lopnStyle == PS_SOLID || m_framePen.lopnStyle == PS_INSIDEFRAME)
        width = std::abs(DevY(view, m_framePen.lopnWidth.x) - DevY(view, 0));
    CPen pen;
    // The pen is declared outside the lambda because it stays selected after the call; it must
    // live until RestoreDC puts the old pen back.
    auto frameRect = [&](int minWidth) {
        pen.DeleteObject();
        pen.CreatePen(static_cast<int>(m_framePen.lopnStyle), std::max(minWidth, width), m_framePen.lopnColor);
        dc->SelectObject(&pen);
        dc->SelectStockObject(HOLLOW_BRUSH);
        dc->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    };
    const bool small = frame.Width() < 4 || frame.Height() < 4;
    if (!HasContent()) {
        frameRect(0);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        const char* letter = m_kind == kImage ? "I" : m_kind == kText ? "T" : m_kind == kDrawing ? "D"
                                                     : m_kind == kChoice ? "?" : nullptr;
        if (letter && frame.Width() > 3 && frame.Height() > 3) {
            RECT r = frame;
            dc->DrawText(letter, 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
    } else if (m_kind == kText) {
        // While the in-place editor is open, nothing is drawn for the text, so that it does not
        // show twice.
        if (!m_editControl) {
            if (small) {
                frameRect(1);
            } else {
                dc->SetBkMode(TRANSPARENT);
                dc->SetTextColor(m_textColor);
                // Points become document units at 10000 to the inch: 36 points are 0.5 inch, or
                // 5000 units, and then pixels. The sign is forced negative because GDI takes a
                // negative lfHeight as the character height and a positive one as the cell height.
                int h = DevY(view, static_cast<int>(m_fontSize / 72.0 * 10000)) + 1 - DevY(view, 0);
                if (h > 0) h = -h;
                LOGFONTA lf = m_logFont;
                lf.lfHeight = h;
                lf.lfWidth = 0;
                lf.lfOutPrecision = OUT_TT_PRECIS;
                CFont font;
                font.CreateFontIndirect(&lf);
                dc->SelectObject(&font);
                const std::vector<CString> lines = SplitLines(m_text);
                int widest = 0;
                for (const CString& l : lines) widest = std::max(widest, static_cast<int>(dc->GetTextExtent(l).cx));
                CFont shrunk;
                // Text wider than the frame is scaled down by its widest line: with 400 pixels in
                // a frame of 200, a height of -40 becomes -20. The size in m_fontSize stays as it
                // is, so the text grows again when the frame does.
                if (widest > frame.Width() && widest > 0) {
                    lf.lfHeight = static_cast<int>(lf.lfHeight * (static_cast<double>(frame.Width()) / widest));
                    shrunk.CreateFontIndirect(&lf);
                    dc->SelectObject(&shrunk);
                }
                // The line distance comes from the nominal size, not from the shrunk font. A size
                // of 36 with a spacing of 160 percent gives 0.5 * 1.6 * 10000 = 8000 units.
                const int step = std::abs(
                    DevY(view, static_cast<int>(m_fontSize / 72.0 * m_lineSpacing / 100.0 * 10000)) - DevY(view, 0));
                DrawTextLines(dc, frame, lines, m_alignment, step);
            }
        }
    } else {
        if (m_kind == kChoice) frameRect(1);
        if (!small && m_content) m_content->Draw(view, dc, left, top, right, bottom, R2_COPYPEN);
    }
    dc->RestoreDC(saved);
}

// The clip is compared with the element's bounds in document units, but drawing is in printer
// pixels. PrinterUnitsPerPixel converts the corners and the font, while scale serves the frame's
// pen width and is handed on to the content.
void CTemplate::DrawPrintable(CDC* dc, double scale, CRect clip)
{
    if (!dc) return;
    CRect b;
    SElem::GetBounds(&b, 0);
    clip.NormalizeRect();
    if (!RectsMeet(b, clip)) return;
    const int saved = dc->SaveDC();
    if (!m_erased) {
        // A value of 0 would divide by zero below, so it counts as 1. With 25 units per pixel, a
        // corner at 2 inches lands on 20000 / 25 = 800.
        const double upp = PrinterUnitsPerPixel != 0.0 ? PrinterUnitsPerPixel : 1.0;
        CRect frame(static_cast<int>(m_corners[0] * 10000.0 / upp), static_cast<int>(m_corners[1] * 10000.0 / upp),
                    static_cast<int>(m_corners[2] * 10000.0 / upp), static_cast<int>(m_corners[3] * 10000.0 / upp));
        frame.NormalizeRect();
        auto frameRect = [&] {
            int width = 1;
            if ((m_framePen.lopnStyle == PS_SOLID || m_framePen.lopnStyle == PS_INSIDEFRAME) && scale != 0.0)
                width = static_cast<int>(m_framePen.lopnWidth.x / scale);
            CPen pen(static_cast<int>(m_framePen.lopnStyle), width, m_framePen.lopnColor);
            dc->SelectObject(&pen);
            dc->SelectStockObject(HOLLOW_BRUSH);
            dc->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
            // The pen is local to this lambda and is destroyed on return, so a stock pen has to
            // replace it in the DC first.
            dc->SelectStockObject(BLACK_PEN);
        };
        if (HasContent()) {
            if (m_kind == kText) {
                dc->SetBkMode(TRANSPARENT);
                dc->SetTextColor(m_textColor);
                LOGFONTA lf = m_logFont;
                lf.lfHeight = -static_cast<int>(m_fontSize / 72.0 * 10000 / upp);
                lf.lfWidth = 0;
                lf.lfOutPrecision = OUT_TT_PRECIS;
                CFont font;
                font.CreateFontIndirect(&lf);
                dc->SelectObject(&font);
                const int step = static_cast<int>(m_fontSize / 72.0 * m_lineSpacing / 100.0 * 10000 / upp);
                DrawTextLines(dc, frame, SplitLines(m_text), m_alignment, step);
            } else if (m_kind == kChoice) {
                frameRect();
                if (m_content) m_content->DrawPrintable(dc, scale, clip);
            } else if (m_content) {
                m_content->DrawPrintable(dc, scale, clip);
            }
        } else if (m_kind == kImage || m_kind == kChoice) {
            // An unfilled image or check box frame prints its outline without the letter shown on
            // screen; unfilled frames of other kinds leave no mark on paper.
            frameRect();
        }
    }
    dc->RestoreDC(saved);
}

// With install set, the returned line belongs to this frame and the caller must not delete it.
// Null comes back for other kinds, for an empty text, and when the text service is missing or
// creates no line.
SElem* CTemplate::SyncContent(BOOL install)
{
    if (m_kind != kText) return nullptr;
    // An empty text removes the old content even when install is 0.
    if (m_text.IsEmpty()) {
        delete m_content;
        m_content = nullptr;
        return nullptr;
    }
    ElemTextService* text = GetElemTextService();
    if (!text) return nullptr;
    SElem* line = text->CreateTextLine();
    if (!line) return nullptr;
    CString s;
    for (int i = 0; i < m_text.GetLength(); ++i) {
        const char c = m_text[i];
        if (c == '\r' || c == '\n')
            s += "\r\n";
        else
            s += c;
    }
    const CRect frame = FrameRect();
    // Without an active view, document coordinates stand in for device ones. The position is
    // provisional in both cases, since the line is moved to its place once its size is known.
    ElemView* view = ActiveElemView;
    const CPoint d = view ? view->DocToDev(ElemLeft(frame), ElemBottom(frame))
                          : CPoint(ElemLeft(frame), ElemBottom(frame));
    ElemTextInit init;
    init.text = s;
    init.heightInches = m_fontSize / 72.0;
    init.deviceX = d.x;
    init.deviceY = d.y;
    init.view = view;
    init.fontName = m_faceName;
    init.trueType = 1;
    init.logFont = &m_logFont;
    init.fitHeight = 1;
    text->InitText(line, init);
    line->SetBrushColor(m_textColor, 0);
    line->SetPenStyle(PS_NULL, 0);
    line->SetBrushStyle(BS_SOLID, 0);
    // The bounds are measured after InitText and before the move, because the alignment needs the
    // real width. A centred line with its middle at 300 in a frame with its middle at 500 moves by
    // 200; top edges are brought together in all three cases.
    const CRect lb = BoundsOf(line, 0);
    if (m_alignment == 0) {
        line->Move(ElemLeft(lb), ElemTop(lb), ElemLeft(frame), ElemTop(frame));
        text->Align(line, 0, ElemLeft(frame));
    } else if (m_alignment == 1) {
        line->Move(CenterX(lb), ElemTop(lb), CenterX(frame), ElemTop(frame));
        text->Align(line, 1, CenterX(frame));
    } else if (m_alignment == 2) {
        line->Move(ElemRight(lb), ElemTop(lb), ElemRight(frame), ElemTop(frame));
        text->Align(line, 2, ElemRight(frame));
    }
    line->RecalcBounds(1);
    // The old content is deleted only now, with the new line complete, so the earlier returns for
    // a missing service or line leave it in place.
    if (install) {
        delete m_content;
        m_content = line;
    }
    return line;
}

// Measures the text in pixels on a display DC and converts the result back to document units. When
// there is nothing to measure, or the frame is 3 pixels or less in either direction, the element's
// own bounds are returned.
CRect CTemplate::GetTextBounds(ElemView* view)
{
    CRect result;
    SElem::GetBounds(&result, 0);
    if (m_kind != kText || !HasContent() || !view) return result;
    CRect frame(DevX(view, static_cast<int>(m_corners[0] * 10000)), DevY(view, static_cast<int>(m_corners[1] * 10000)),
                DevX(view, static_cast<int>(m_corners[2] * 10000)), DevY(view, static_cast<int>(m_corners[3] * 10000)));
    frame.NormalizeRect();
    if (frame.Width() <= 3 || frame.Height() <= 3) return result;
    CDC dc;
    if (!dc.CreateDisplayDC()) return result;
    LOGFONTA lf = m_logFont;
    int h = DevY(view, static_cast<int>(m_fontSize / 72.0 * 10000)) - DevY(view, 0);
    if (h > 0) h = -h;
    lf.lfHeight = h;
    lf.lfWidth = 0;
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    RECT measured = frame;
    // DT_CALCRECT draws nothing: it keeps the rectangle's top left corner and adjusts its right
    // and bottom edges to the text. The measured box therefore starts at the frame's left edge,
    // and centred or right-aligned text needs the shift below.
    dc.DrawText(m_text.GetString(), m_text.GetLength(), &measured, DT_CALCRECT | DT_EXPANDTABS | DT_EXTERNALLEADING);
    const CPoint a = view->DevToDocPoint(measured.left, measured.bottom);
    const CPoint c = view->DevToDocPoint(measured.right, measured.top);
    CRect r = ElemRect(a.x, a.y, c.x, c.y);
    r.NormalizeRect();
    if (m_alignment == 1)
        r.OffsetRect(CenterX(result) - CenterX(r), 0);
    else if (m_alignment == 2)
        r.OffsetRect(ElemRight(result) - ElemRight(r), 0);
    r.NormalizeRect();
    return r;
}
