/*
 * Reads and writes template files and converts between their records and elements on the page.
 * TemplateFile is the link in both directions: BuildTemplateFile fills it from the selected
 * elements for WriteTemplateFile, and ReadTemplateFile fills it for MakeTemplates, which creates
 * the frames. Sizes and positions in it are in inches, while elements use 10000 units to the inch.
 * The reader accepts versions 0 to 4 and the writer produces version 4, so a change to the field
 * order must be made on both sides.
 */
#include "elements/shapes/template_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "elements/services.h"
#include "elements/shapes/shape_io.h"
#include "elements/shapes/template.h"
#include "elements/text_style.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

using namespace shapes;

namespace {

// The order is five integers, eight single-byte fields, then a length and the face name;
// WriteFontFields must keep to the same order.
void ReadFontFields(CArchive& ar, LOGFONTA& lf)
{
    int v[5];
    for (int& x : v) ar >> x;
    lf.lfHeight = v[0];
    lf.lfWidth = v[1];
    lf.lfEscapement = v[2];
    lf.lfOrientation = v[3];
    lf.lfWeight = v[4];
    ar >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >> lf.lfOutPrecision >>
        lf.lfClipPrecision >> lf.lfQuality >> lf.lfPitchAndFamily;
    int n = 0;
    ar >> n;
    // A face name fits the 32 bytes of the record, its terminator included.
    if (n < 0 || n > 32) AfxThrowArchiveException(CArchiveException::badIndex);
    // The name may be shorter than the array, so the rest is zeroed first. A length of 32 fills
    // the array completely, and the last byte is then overwritten to keep the name terminated.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    ar.EnsureRead(lf.lfFaceName, static_cast<std::size_t>(n));
    lf.lfFaceName[31] = 0;
}

void WriteFontFields(CArchive& ar, const LOGFONTA& lf)
{
    ar << static_cast<int>(lf.lfHeight) << static_cast<int>(lf.lfWidth) << static_cast<int>(lf.lfEscapement)
       << static_cast<int>(lf.lfOrientation) << static_cast<int>(lf.lfWeight);
    ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision
       << lf.lfClipPrecision << lf.lfQuality << lf.lfPitchAndFamily;
    // The whole array is written whatever the name's length, which is the largest length
    // ReadFontFields accepts.
    ar << 32;
    ar.Write(lf.lfFaceName, 32);
}

// The later of the two separators counts, and ReverseFind gives -1 for one that is absent:
// "a\b/c.ttf" becomes "c.ttf", and a name without separators is returned whole.
CString FileNamePart(const CString& name)
{
    const int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    return cut < 0 ? name : name.Mid(cut + 1);
}

}  // namespace

TemplateFile ReadTemplateFile(CArchive& ar)
{
    TemplateFile f;
    ar >> f.version;
    ar >> f.pageWidth >> f.pageHeight;
    // The caller gets the version and page size but an empty item list, not an exception; a bad
    // count or kind does throw.
    if (f.version < 0 || f.version > 4) return f;  // no items of an unknown version
    int count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // Every item holds at least its kind and rectangle.
    ar.CheckCount(static_cast<ULONGLONG>(count), 36);
    // Check boxes, kind 3, exist from version 2 on, so a 3 in an older file is an error.
    const int maxKind = f.version <= 1 ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        TemplateFileItem item;
        ar >> item.kind;
        if (item.kind < 0 || item.kind > maxKind) AfxThrowArchiveException(CArchiveException::badClass);
        ar >> item.x >> item.y >> item.width >> item.height;
        if (item.kind == 1) {
            // Version 0 stores neither size nor TrueType flag, version 1 the flag alone, later
            // versions both. A field read for the wrong version would shift everything after it.
            if (f.version >= 2) ar >> item.size;
            if (f.version >= 1) {
                int tt = 0;
                ar >> tt;
                item.trueType = tt;
            }
            ar >> item.fontName;
            // Version 0 has no flag to consult, so a font name alone means that the font fields
            // follow. Without them hasFont stays unset and MakeTemplates chooses a substitute.
            const bool fields = !item.fontName.IsEmpty() && (f.version == 0 || item.trueType != 0);
            if (fields) {
                ReadFontFields(ar, item.font);
                item.hasFont = true;
            }
            int alignment = 0, colour = 0;
            ar >> alignment >> item.text >> colour;
            item.alignment = alignment;
            item.color = static_cast<COLORREF>(colour);
        }
        if (f.version >= 2) ar >> item.protection;
        if (f.version >= 3) ar >> item.idCode;
        f.items.push_back(item);
    }
    return f;
}

TemplateFile ReadTemplateFile(const std::filesystem::path& path)
{
    // The archive is declared after the file so that it is destroyed first, while the file it
    // reads from still exists.
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load, 4096);
    return ReadTemplateFile(ar);
}

void WriteTemplateFile(CArchive& ar, const TemplateFile& f)
{
    // The version written is 4 whatever f.version holds, so the y values must already be in the
    // version 4 sense, which MakeTemplates uses without flipping.
    ar << 4 << f.pageWidth << f.pageHeight << static_cast<int>(f.items.size());
    for (const TemplateFileItem& item : f.items) {
        ar << item.kind << item.x << item.y << item.width << item.height;
        if (item.kind == 1) {
            ar << item.size << static_cast<int>(item.trueType) << item.fontName;
            // The fields go with a TrueType font of a name, which is when a
            // reader expects them.
            if (item.trueType && !item.fontName.IsEmpty()) WriteFontFields(ar, item.font);
            ar << item.alignment << item.text << static_cast<int>(item.color);
        }
        ar << item.protection << item.idCode;
    }
}

TemplateFile BuildTemplateFile(const SElemList& elements, int pageWidth, int pageHeight, ElemView* view,
                               const std::function<bool()>& progress)
{
    TemplateFile f;
    CRect page(0, 0, pageWidth, pageHeight);
    page.NormalizeRect();
    f.pageWidth = (page.right - page.left) / 10000.0;
    f.pageHeight = (page.bottom - page.top) / 10000.0;
    ElemTextService* text = GetElemTextService();
    for (SElem* e : elements) {
        // Progress is asked before each element, and false cancels: the result then has version -1
        // and no items.
        if (progress && !progress()) return TemplateFile{-1, 0, 0, {}};
        if (e->m_erased || !e->IsSelected()) continue;
        // The numbers are those of CTemplate::Kind. Selected elements that are neither bitmap,
        // picture nor text line are left out.
        const int kind = e->IsBitmap() ? 0 : e->IsPicture() ? 2 : e->IsTextLine() ? 1 : -1;
        if (kind < 0) continue;
        const CRect b = BoundsOf(e, 0);
        TemplateFileItem item;
        item.kind = kind;
        // A negative page width puts the page's left edge below zero, and subtracting it makes x
        // count from that edge: with the edge at -80000, an element at -70000 gets x = 1.0.
        item.x = (ElemLeft(b) - page.left) / 10000.0;
        item.y = ElemBottom(b) / 10000.0;
        item.width = (ElemRight(b) - ElemLeft(b)) / 10000.0;
        item.height = (ElemTop(b) - ElemBottom(b)) / 10000.0;
        if (kind == 1 && text) {
            item.size = text->GetCharScale(e, 0);
            if (TextSizePreference == 0) item.size = text->HeightToFontSize(e, view, nullptr, 0, item.size);
            LOGFONTA charFont{};
            CString name;
            BOOL tt = 1;
            text->GetCharFont(e, 0, &charFont, &name, &tt);
            item.trueType = tt;
            item.fontName = FileNamePart(name);
            if (tt) {
                LOGFONTA current{};
                CString currentName;
                BOOL own = 0;
                text->GetCurrentFont(e, &current, &currentName, &own);
                item.font = current;
                // The size travels in item.size, and drawing sets lfHeight from m_fontSize, so no
                // height is kept here.
                item.font.lfHeight = 0;
                // LOGFONT angles are in tenths of a degree, so 90 becomes 900. The cast comes
                // first and drops any fraction of a degree.
                const int tenths = static_cast<int>(text->GetRotation(e)) * 10;
                item.font.lfEscapement = tenths;
                item.font.lfOrientation = tenths;
                item.hasFont = true;
            }
            item.alignment = 0;
            item.text = text->GetString(e);
            item.color = text->GetCharFillColor(e, 0);
        }
        item.protection = 0;
        f.items.push_back(item);
    }
    return f;
}

// The frames are allocated here and handed to the caller, who owns them. Text fields are set, but
// no content element is built.
std::vector<CTemplate*> MakeTemplates(const TemplateFile& f)
{
    std::vector<CTemplate*> out;
    for (const TemplateFileItem& item : f.items) {
        double x1 = item.x, y1 = item.y, x2 = item.x + item.width, y2 = item.y + item.height;
        // Up to version 3, y counts from the opposite page edge. On a page 11 inches high, y = 2
        // with height 3 gives y1 = 9 and y2 = 6.
        if (f.version <= 3) {
            y1 = f.pageHeight - item.y;
            y2 = f.pageHeight - (item.y + item.height);
        }
        auto* t = new CTemplate(x1, y1, x2, y2);
        t->m_kind = item.kind;
        t->m_protection = f.version >= 2 ? item.protection : 0;
        if (f.version >= 3) t->m_idCode = item.idCode;
        if (item.kind == 1) {
            CString face = item.fontName;
            if (item.hasFont) {
                t->m_trueType = f.version == 0 ? 1 : item.trueType;
                t->m_logFont = item.font;
                // Text in a frame runs level, so a turned font such as 900 is set back to 0.
                if (f.version >= 1 && item.font.lfOrientation > 0) {
                    t->m_logFont.lfEscapement = 0;
                    t->m_logFont.lfOrientation = 0;
                }
            } else {
                LOGFONTA lf{};
                CString name;
                // The face name is replaced together with the font record, so that m_faceName and
                // m_logFont describe the same font. The current text style is the last resort.
                if (CTemplate::TrueTypeFallback() && CTemplate::TrueTypeFallback()(&lf, &name)) {
                    t->m_trueType = 1;
                    t->m_logFont = lf;
                    face = name;
                } else {
                    t->m_trueType = CurrentTextStyle.trueType;
                    t->m_logFont = CurrentTextStyle.logFont;
                    face = CurrentTextStyle.faceName;
                }
            }
            t->m_faceName = face;
            t->m_alignment = item.alignment;
            t->m_textColor = item.color;
            if (!item.text.IsEmpty()) t->m_text = item.text;
            double size = item.size;
            // Versions 0 and 1 store no size, so it is taken from the font height, or is 1 inch
            // without a font, which gives 72 points. A stored size of 0.5 gives 36.
            if (f.version <= 1) size = item.hasFont ? item.font.lfHeight / 72.0 : 1.0;
            t->m_fontSize = static_cast<int>(size * 72);
        }
        out.push_back(t);
    }
    return out;
}
