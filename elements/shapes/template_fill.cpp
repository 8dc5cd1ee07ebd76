// CTemplate: filling frames in: a double-click opens the way of filling of
// the frame's kind, the text tool edits a text frame in place, and frames
// sharing an identification code are filled together.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/shapes/shape_io.h"
#include "elements/shapes/template.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

using namespace shapes;

// Puts a picture, text, a drawing or a tick into a template frame. A double-click passes this
// check and goes to the handler of the frame's kind; a handler that returns 1 has changed the
// frame, and the result is then copied to frames with the same code. Text can also be typed in
// place: BeginTextEdit keeps the open editor in m_editControl and EndTextEdit reads it back into
// m_text. Outside template mode a frame that has content and is protected is refused.
bool CTemplate::IsFillable() const { return g_templateMode || !HasContent() || !m_protection; }

void CTemplate::RepaintFrame(ElemView* view, bool withPen)
{
    if (!view) return;
    CRect b;
    GetBounds(&b, withPen);
    CRect d = DeviceRect(view, b);
    view->InvalidateArea(&d, 1);
}

void CTemplate::OnDoubleClick(ElemDocument* doc, ElemView* view)
{
    if (!IsFillable()) return;
    BOOL done = 0;
    switch (m_kind) {
    case kImage: done = ChooseImage(doc, view); break;
    case kText: done = EditTextInDialog(doc, view); break;
    case kDrawing: done = ChooseDrawing(doc, view); break;
    case kChoice: done = ToggleChoice(view); break;
    default: return;
    }
    if (!done) return;
    // ToggleChoice is not given the document, so a ticked or cleared choice depends on this call
    // to mark it.
    if (doc) doc->MarkModified();
    if (!m_idCode.IsEmpty() && view && HasContent()) PropagateToTwins(doc, view);
}

BOOL CTemplate::ChooseImage(ElemDocument* doc, ElemView* view)
{
    ElemTemplateDialogs* dialogs = GetElemTemplateDialogs();
    ElemPictureService* pictures = GetElemPictureService();
    if (!dialogs || !pictures) return 0;
    RasterImage image;
    bool fit = false, newFile = false;
    CRect target;
    SElem::GetBounds(&target, 0);
    if (!dialogs->ChooseImage(view, target, m_content && m_content->IsBitmap() ? m_content : nullptr, &image, &fit,
                              &newFile))
        return 0;
    // The new bitmap stays owned here and is destroyed on return. If none can be made, a message
    // is shown and the frame keeps its old content.
    std::unique_ptr<SElem> bitmap(pictures->MakeBitmap(image, view));
    if (!bitmap) {
        dialogs->Message(2467);
        return 0;
    }
    if (fit) pictures->SetPlacement(bitmap.get(), target);
    CopyFrom(bitmap.get());
    if (doc) doc->MarkModified();
    RepaintFrame(view, false);
    return 1;
}

BOOL CTemplate::EditTextInDialog(ElemDocument* doc, ElemView* view)
{
    ElemTemplateDialogs* dialogs = GetElemTemplateDialogs();
    if (!dialogs) return 0;
    ElemTemplateTextData data;
    double size = m_fontSize / 72.0;
    SCalcul::RoundDecimals(&size, DisplayDecimals);
    data.sizeInches = size;
    data.alignment = m_alignment;
    data.faceName = m_faceName;
    data.trueType = m_trueType ? 1 : 0;
    data.logFont = m_logFont;
    data.logFont.lfHeight = m_fontSize;
    data.logFont.lfWidth = 0;
    data.color = m_textColor;
    for (int i = 0; i < m_text.GetLength(); ++i) {
        const char c = m_text[i];
        if (c == '\r' || c == '\n')
            data.text += "\r\n";
        else
            data.text += c;
    }
    SElem::GetBounds(&data.rect, 0);
    data.sizePoints = m_fontSize;
    if (!dialogs->EditText(view, data)) return 0;
    // The size shown was rounded, so m_fontSize is rewritten only when the user changed it: at two
    // decimals 11 points is 0.15 inch, which would come back as 10. The cast drops the fraction
    // and 3 points is the minimum, so 0.03 inch (2.16 points) gives 3.
    if (data.sizeChanged) {
        const double inches = SCalcul::UnitToDevice(data.newSize, 1, g_displayUnit);
        m_fontSize = std::max(3, static_cast<int>(inches * 72));
    }
    m_alignment = data.alignment;
    m_text = data.text;
    m_logFont = data.logFont;
    m_faceName = data.faceName;
    m_trueType = data.trueType;
    m_textColor = data.color;
    if (doc) doc->MarkModified();
    RepaintFrame(view, true);
    return 1;
}

BOOL CTemplate::ChooseDrawing(ElemDocument* doc, ElemView* view)
{
    ElemTemplateDialogs* dialogs = GetElemTemplateDialogs();
    if (!dialogs) return 0;
    // Wireframe mode is global: it is off while the logo is chosen and put back before the test
    // for a cancelled choice, so both outcomes restore it.
    const bool wireframe = WireframeMode;
    WireframeMode = false;
    std::unique_ptr<SElem> logo(dialogs->ChooseLogo(view));
    WireframeMode = wireframe;
    if (!logo) return 0;
    logo->ConvertArcsToBeziers();
    logo->RecalcBounds(1);
    CopyFrom(logo.get());
    if (doc) doc->MarkModified();
    RepaintFrame(view, false);
    return 1;
}

BOOL CTemplate::ToggleChoice(ElemView* view)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    const int l = ElemLeft(b), bo = ElemBottom(b), r = ElemRight(b), t = ElemTop(b);
    if (m_content) {
        delete m_content;
        m_content = nullptr;
    } else {
        // The last point repeats the first to close the outline. In a frame from (0, 0) to (400,
        // 400) it runs (400, 400), (200, 0), (0, 200), (200, 100) and back.
        EPath* tick = MakePolylinePath({CPoint(r, t), CPoint(r - (r - l) / 2, bo), CPoint(l, bo + (t - bo) / 2),
                                        CPoint(r - (r - l) / 2, bo + (t - bo) / 4), CPoint(r, t)},
                                       1);
        tick->SetBrushColor(RGB(128, 0, 0), 0);
        tick->SetPenStyle(PS_NULL, 0);
        tick->SetBrushStyle(BS_SOLID, 0);
        tick->RecalcBounds(1);
        m_content = tick;
    }
    if (view) {
        CRect d = DeviceRect(view, ElemRect(l, bo, r, t));
        view->InvalidateArea(&d, 1);
    }
    return 1;
}

void CTemplate::PropagateToTwins(ElemDocument* doc, ElemView* view)
{
    if (!doc) return;
    for (SElem* e : doc->ElementList()) {
        if (e == this || e->m_erased || !e->IsTemplate()) continue;
        auto* twin = static_cast<CTemplate*>(e);
        if (twin->m_idCode != m_idCode || twin->m_kind != m_kind) continue;
        // Protection counts here even in template mode, unlike in IsFillable: a filled, protected
        // twin keeps what it has.
        if (twin->HasContent() && twin->m_protection) continue;
        // The old content is deleted and its pointer cleared before any copy, so a source without
        // content leaves the twin empty and not with a stale pointer.
        delete twin->m_content;
        twin->m_content = nullptr;
        twin->m_fontSize = m_fontSize;
        twin->m_faceName = m_faceName;
        twin->m_logFont = m_logFont;
        twin->m_trueType = m_trueType;
        twin->m_alignment = m_alignment;
        twin->m_textColor = m_textColor;
        twin->m_framePen = m_framePen;
        twin->m_text = m_text;
        if (m_content) twin->CopyFrom(m_content);
        CRect tb;
        twin->GetBounds(&tb, 0);
        doc->InvalidateDocumentRect(view, tb);
        doc->MarkModified();
    }
}

void CTemplate::BeginTextEdit(ElemView* view)
{
    ElemTemplateDialogs* dialogs = GetElemTemplateDialogs();
    // An editor that is already open makes a second call return, so m_editControl is not
    // overwritten.
    if (m_kind != kText || m_erased || !IsFillable() || m_editControl || !view || !dialogs) return;
    CRect d(view->DocToDev(static_cast<int>(m_corners[0] * 10000), 0).x,
            view->DocToDev(0, static_cast<int>(m_corners[1] * 10000)).y,
            view->DocToDev(static_cast<int>(m_corners[2] * 10000), 0).x,
            view->DocToDev(0, static_cast<int>(m_corners[3] * 10000)).y);
    d.NormalizeRect();
    LOGFONTA lf = m_logFont;
    // Subtracting the converted zero cancels the view's origin and leaves a length. At 100 pixels
    // per inch with y downward, 36 points gives -50 + 1 = -49. The sign is forced negative because
    // GDI reads a negative lfHeight as character height and a positive one as cell height.
    int h = view->DocToDev(0, static_cast<int>(m_fontSize / 72.0 * 10000)).y + 1 - view->DocToDev(0, 0).y;
    if (h > 0) h = -h;
    lf.lfHeight = h;
    lf.lfWidth = 0;
    CString text;
    for (int i = 0; i < m_text.GetLength(); ++i) {
        const char c = m_text[i];
        if (c == '\r' || c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    m_editControl = dialogs->OpenEditor(view, d, m_alignment, lf, text);
    RepaintFrame(view, false);
}

CString CTemplate::TextFromEditorLines(const std::vector<CString>& lines)
{
    CString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are dropped and the end is trimmed after each line: "AB ", "" and "CD" give
        // "AB", one line feed and "CD".
        if (lines[i].GetLength() == 0) continue;
        CString clean = lines[i];
        clean.Replace("\r", "");
        if (i > 0) text += '\n';
        text += clean;
        text.TrimRight();
    }
    return text;
}

void CTemplate::EndTextEdit(ElemDocument* doc, ElemView* view)
{
    if (m_kind != kText || !m_editControl) return;
    if (doc) doc->MarkModified();
    // The lines have to be taken while the editor still exists, so CloseEditor comes after.
    m_text = TextFromEditorLines(m_editControl->Lines());
    CloseEditor();
    RepaintFrame(view, false);
    if (!m_idCode.IsEmpty() && view) PropagateToTwins(doc, view);
}

void CTemplate::ApplyGradient(const SGradient* gradient)
{
    const bool allowed = g_templateMode ? m_content != nullptr : (m_content != nullptr && !m_protection);
    if (!allowed || m_kind != kDrawing) return;
    ElemPictureService* pictures = GetElemPictureService();
    if (!pictures) return;
    pictures->SetGradient(m_content, gradient);
    CRect b;
    SElem::GetBounds(&b, 0);
    // The gradient is given the bounds of the frame, not those of the drawing inside it.
    pictures->SetGradientRect(m_content, b);
}
