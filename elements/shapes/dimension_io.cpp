// CLignesCotes: the archive record and the attribute block.

#include <cstring>
#include <memory>

#include "color/block_io.h"
#include "elements/display_settings.h"
#include "elements/format_level.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/shape_io.h"
#include "geometry/scalcul.h"
#include "platform/exceptions.h"
#include "platform/file.h"

using namespace shapes;

namespace {

// Stores and loads a dimension in two separate formats: the archive record of Serialize and the
// attribute block. In both, a format level decides which fields are present, and reader and writer
// must agree on the order field by field. Saving uses the global g_formatLevel, while loading uses
// the level that came with the data and fills in fields that older levels lack. The archive record
// also contains the label element; the attribute block holds only the dimension's own fields.
CString FileNamePart(const CString& name)
{
    // Takes the later of the two kinds of separator; ReverseFind gives -1 for a missing one. For
    // C:\VLM\a.b the cut is 6 and the name starts at 7. With no separator the whole name is
    // returned.
    const int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    return cut < 0 ? name : name.Mid(cut + 1);
}

void WriteMatrix(CArchive& ar, const Matrice& m)
{
    ar << m.m00 << m.m01 << m.m02 << m.m10 << m.m11 << m.m12 << m.m20 << m.m21 << m.m22;
}

void ReadMatrix(CArchive& ar, Matrice& m)
{
    ar >> m.m00 >> m.m01 >> m.m02 >> m.m10 >> m.m11 >> m.m12 >> m.m20 >> m.m21 >> m.m22;
}

// The block form of the matrix has eight filler bytes ahead of the nine values, which the archive
// form does not. They carry nothing, but ReadMatrixRecord skips the same number, so dropping them
// would shift all that follows.
void WriteMatrixRecord(BlockWriter& w, const Matrice& m)
{
    const BYTE meaningless[8] = {};
    w.Raw(meaningless, 8);
    for (double v : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22}) w.Double(v);
}

void ReadMatrixRecord(BlockReader& r, Matrice& m)
{
    BYTE ignored[8];
    r.Raw(ignored, 8);
    for (double* v : {&m.m00, &m.m01, &m.m02, &m.m10, &m.m11, &m.m12, &m.m20, &m.m21, &m.m22}) *v = r.Double();
}

void WritePoint(CArchive& ar, CPoint p) { ar << static_cast<int>(p.x) << static_cast<int>(p.y); }

CPoint ReadPoint(CArchive& ar)
{
    int x = 0, y = 0;
    ar >> x >> y;
    return CPoint(x, y);
}

void WritePoint(BlockWriter& w, CPoint p)
{
    w.Int(p.x);
    w.Int(p.y);
}

CPoint ReadPoint(BlockReader& r)
{
    // Two statements fix the order, x before y. As arguments of one constructor call, the two
    // reads could run in either order.
    const int x = r.Int();
    const int y = r.Int();
    return CPoint(x, y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Archive record

void CLignesCotes::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Levels 80, 90 and 100 to 107 have a dimension record. Below 80 nothing is written, not
        // even the base class part; at other levels the base class part stands alone.
        const int L = g_formatLevel;
        if (L < 80) return;
        SElem::Serialize(ar);
        const bool modern = L >= 100 && L <= 107;
        const bool main = L == 80 || L == 90 || modern;
        if (!main) return;
        // The record ends with the label, so a dimension without one cannot be stored and the save
        // is aborted by an exception.
        if (!m_label) AfxThrowArchiveException(CArchiveException::genericException);
        // From here the level adds fields at the front: 103 and up start with unit and direction,
        // 100 and up have the label text and position, 90 and up a reserved 0 and the scale. Level
        // 80 starts directly with the points.
        if (L >= 103 && L <= 107) ar << m_scaleUnit << m_arcDirection;
        if (modern) {
            ar << m_labelText;
            WritePoint(ar, m_labelPos);
        }
        if (L == 90 || modern) ar << 0 << m_scale;
        for (CPoint p : {m_lineStart, m_lineEnd, m_anchorStart, m_anchorEnd, m_vertex}) WritePoint(ar, p);
        ar << m_dynamicMeasure << m_includeUnit << m_kind << m_unit << m_decimals << m_measure << m_textHeight;
        WriteMatrix(ar, m_matrix);
        // Only the file name is stored, so the record does not depend on the folder of this
        // machine. Loading puts the font folder in front again.
        ar << m_isTrueType << FileNamePart(m_fontName);
        ar << static_cast<int>(m_logFont.lfHeight) << static_cast<int>(m_logFont.lfWidth)
           << static_cast<int>(m_logFont.lfEscapement) << static_cast<int>(m_logFont.lfOrientation)
           << static_cast<int>(m_logFont.lfWeight);
        ar << m_logFont.lfItalic << m_logFont.lfUnderline << m_logFont.lfStrikeOut << m_logFont.lfCharSet
           << m_logFont.lfOutPrecision << m_logFont.lfClipPrecision << m_logFont.lfQuality
           << m_logFont.lfPitchAndFamily;
        // The face name is preceded by its byte count, which the reader checks and uses.
        ar << 32;
        ar.Write(m_logFont.lfFaceName, 32);
        m_label->Serialize(ar);
        return;
    }

    SElem::Serialize(ar);
    // The level is read from the element after the base class has loaded, and not from
    // g_formatLevel, which applies to saving.
    const int L = m_formatLevel;
    const bool modern = L >= 100 && L <= 107;
    if (L == 80 || L == 90 || modern) {
        if (L >= 103 && L <= 107) ar >> m_scaleUnit >> m_arcDirection;
        if (modern) {
            ar >> m_labelText;
            m_labelPos = ReadPoint(ar);
        }
        if (L == 90 || modern) {
            int reserved = 0;
            ar >> reserved >> m_scale;
        }
        m_lineStart = ReadPoint(ar);
        m_lineEnd = ReadPoint(ar);
        m_anchorStart = ReadPoint(ar);
        m_anchorEnd = ReadPoint(ar);
        m_vertex = ReadPoint(ar);
        ar >> m_dynamicMeasure >> m_includeUnit >> m_kind >> m_unit >> m_decimals >> m_measure >> m_textHeight;
        ReadMatrix(ar, m_matrix);
        CString file;
        ar >> m_isTrueType >> file;
        LOGFONTA lf{};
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
        // The count comes from the file. A negative one is refused here, before it is cast to
        // unsigned for CheckCount.
        if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        ar.CheckCount(static_cast<ULONGLONG>(n), 1);
        // At most 32 bytes of the face name are kept; the rest is skipped.
        const int kept = std::min(n, 32);
        ar.EnsureRead(lf.lfFaceName, static_cast<std::size_t>(kept));
        // The stored bytes need not contain a terminator, so the last one is forced to zero,
        // leaving at most 31 characters.
        lf.lfFaceName[31] = 0;
        // The surplus must be consumed for the label to be read from the right place. A count of
        // 300 keeps 32 bytes and skips 268, as 256 and then 12.
        for (int skip = n - kept; skip > 0;) {
            char buffer[256];
            const int chunk = std::min(skip, 256);
            ar.EnsureRead(buffer, static_cast<std::size_t>(chunk));
            skip -= chunk;
        }
        m_logFont = lf;
        // The whole path when program text holds it, else the file name alone,
        // which the vector-font reader finds again in the font folder.
        const std::filesystem::path font = DimensionFontFolder() / PathFromCString(FileNamePart(file));
        m_fontName = PathFitsCString(font) ? CStringFromPath(font) : FileNamePart(file);
        SElem* label = CreateElementByName("ETextLine");
        if (!label) AfxThrowArchiveException(CArchiveException::badClass);
        // If reading the label throws, the guard frees the new one and the old m_label stays in
        // place. The old label is deleted only after the new one has loaded completely.
        std::unique_ptr<SElem> guard(label);
        // The label takes the dimension's level before it reads, since it belongs to the same
        // record.
        label->m_formatLevel = L;
        label->Serialize(ar);
        delete m_label;
        m_label = guard.release();
        if (ElemTextService* text = GetElemTextService()) {
            if (text->CharCount(m_label) > 0) {
                CString name;
                BOOL tt = 0;
                // The font of the label's first character, when it can be had, takes precedence
                // over the font fields just read. An empty label leaves those fields in force.
                if (text->GetCharFont(m_label, 0, &lf, &name, &tt)) {
                    m_logFont = lf;
                    m_fontName = name;
                }
            }
        }
        // Levels 80 and 90 store no label text or position, so the position is derived. For an
        // angle, the start anchor is turned about the vertex by half the measure, 45 degrees for
        // 90; otherwise it is the middle of the line, so x from 100 to 300 gives 200.
        if (L < 100) {
            m_labelText = "";
            if (m_kind == 3) {
                CPoint p;
                SCalcul::RotatePoint(&p, m_vertex.x, m_vertex.y, m_anchorStart.x, m_anchorStart.y,
                                     SCalcul::DegToRad(m_measure / 2));
                m_labelPos = p;
            } else {
                m_labelPos = CPoint((m_lineEnd.x - m_lineStart.x) / 2 + m_lineStart.x,
                                    (m_lineEnd.y - m_lineStart.y) / 2 + m_lineStart.y);
            }
        }
    }
    // Direction and scale unit exist only from level 103 on. Older records get direction 0 and
    // take the scale unit from m_unit, which therefore has to be read first.
    if (L <= 102) {
        m_arcDirection = 0;
        m_scaleUnit = m_unit;
    }
    // Loading does not calculate the bounds itself; the next Draw sees the flag and calls
    // RecalcBounds.
    m_refreshPending = 1;
}

// ---------------------------------------------------------------------------
// Attribute block

void CLignesCotes::WriteAttributeBlock(CFile* file, int flag)
{
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int L = g_formatLevel;
    // The block is opened and closed at any level, so an unsupported one yields a block with no
    // fields in it, which the reader skips.
    w.BeginBlock(L);
    if (L == 90) {
        w.Double(m_scale);
        for (CPoint p : {m_lineStart, m_lineEnd, m_anchorStart, m_anchorEnd, m_vertex}) WritePoint(w, p);
        w.Int(m_dynamicMeasure);
        w.Int(m_includeUnit);
        w.Int(m_kind);
        w.Int(m_unit);
        w.Int(m_decimals);
        w.Double(m_measure);
        w.Double(m_textHeight);
        WriteMatrixRecord(w, m_matrix);
        w.Int(m_isTrueType);
        WriteCountedString(w, m_fontName);
        w.Raw(&m_logFont, sizeof(LOGFONTA));
    } else if (L >= 100 && L <= 107) {
        // The order differs from the archive record: the label position follows the points and the
        // label text follows the font name. Neither format can be read with the other's sequence.
        if (L >= 103) {
            w.Int(m_scaleUnit);
            w.Int(m_arcDirection);
        }
        w.Double(m_scale);
        for (CPoint p : {m_lineStart, m_lineEnd, m_anchorStart, m_anchorEnd, m_vertex}) WritePoint(w, p);
        WritePoint(w, m_labelPos);
        w.Int(m_dynamicMeasure);
        w.Int(m_includeUnit);
        w.Int(m_kind);
        w.Int(m_unit);
        w.Int(m_decimals);
        w.Double(m_measure);
        w.Double(m_textHeight);
        WriteMatrixRecord(w, m_matrix);
        w.Int(m_isTrueType);
        WriteCountedString(w, m_fontName);
        WriteCountedString(w, m_labelText);
        // The structure goes out as raw bytes, so its size and layout are part of the format, and
        // the reader takes in the same size.
        w.Raw(&m_logFont, sizeof(LOGFONTA));
    }
    w.EndBlock();
}

void CLignesCotes::ReadAttributeBlock(CFile* file, int* count)
{
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    // Goes through the blocks until none is left. If several have a known level, the later one
    // overwrites the fields of the earlier.
    while (r.NextBlock()) {
        const int L = r.Level();
        if (L == 90 || (L >= 100 && L <= 107)) {
            if (L >= 103 && L <= 107) {
                m_scaleUnit = r.Int();
                m_arcDirection = r.Int();
            }
            m_scale = r.Double();
            m_lineStart = ReadPoint(r);
            m_lineEnd = ReadPoint(r);
            m_anchorStart = ReadPoint(r);
            m_anchorEnd = ReadPoint(r);
            m_vertex = ReadPoint(r);
            if (L != 90) m_labelPos = ReadPoint(r);
            m_dynamicMeasure = r.Int();
            m_includeUnit = r.Int();
            m_kind = r.Int();
            m_unit = r.Int();
            m_decimals = r.Int();
            m_measure = r.Double();
            m_textHeight = r.Double();
            ReadMatrixRecord(r, m_matrix);
            m_isTrueType = r.Int();
            m_fontName = ReadCountedString(r);
            if (L != 90) m_labelText = ReadCountedString(r);
            LOGFONTA lf;
            r.Raw(&lf, sizeof lf);
            lf.lfFaceName[31] = 0;
            m_logFont = lf;
            RecalcBounds(1);
        } else {
            // An unknown level is passed over whole, so that the next block is found at its start.
            r.SkipBlockBody();
        }
        if (L <= 102) {
            m_arcDirection = 0;
            // The block reader takes the current display unit for older levels, where the archive
            // reader takes m_unit.
            m_scaleUnit = g_displayUnit;
        }
    }
    if (count) *count = r.LastCount();
}
