#pragma once
// CDxf: DXF drawings in their text form.
//
// Reading walks the file as pairs of lines (group code, value) through the
// HEADER (drawing units, version), TABLES (layers not shown), BLOCKS and
// ENTITIES sections.  It reads
// LINE, ARC, CIRCLE, POLYLINE with its vertices and bulges, LWPOLYLINE,
// SPLINE (exactly, as Bezier pieces of its B-spline, or through its fit
// points), ELLIPSE, TEXT, MTEXT, INSERT of blocks (the block's base point
// lands on the insertion point, then the copy is scaled and turned about it)
// and the visible ATTRIB texts of a placed block, leaving out what the
// drawing does not show (on a sheet layout, invisible, or on a layer turned
// off or frozen in the TABLES section); pieces whose ends meet within 25
// units (a square tolerance) are chained into continuous paths.  Coordinates
// are in the drawing's units ($INSUNITS; when absent or 0, millimetres for a
// drawing that says it is metric ($MEASUREMENT 1), else inches).  Colour
// numbers map through the program's 16-pen table, both ways, so a drawing
// written here reads back in its own colours.  The result is one group,
// added with one undo step.
//
// Writing gives one ENTITIES section of LINE, ARC and CIRCLE entities in
// inches: curves as chains of lines, texts and ellipses as outlines, every
// entity on layer 0 with the pen number of its colour.

#include <string>
#include <vector>

#include "formats/fichier_imp.h"
#include "platform/types.h"

class SDoc;
class DocView;
class SElem;
class EPath;

class CDxf : public CFichierImp {
public:
    CDxf(const CString& path, int read);
    CDxf(const std::filesystem::path& path, int read);
    ~CDxf() override;

    // Compares a without its leading blanks with b.
    int CompareToken(CString a, CString b) override;

    // Reads the whole file and adds at most one group to the document.  A
    // large file is read under the progress window: Cancel there adds
    // nothing (Cancelled()).
    void Import(SDoc* doc);
    // Writes the drawing or its selection; FALSE when the file could not be
    // written (reported) or the user cancelled a long write (Cancelled(),
    // the target left as it was).
    BOOL Export(DocView* view, SDoc* doc, int selectionOnly);

    // The entity and section words the reader acts on (any letter case).
    static bool IsEntityKeyword(const std::string& value);

    // What the last import found, for the caller's messages.
    struct ReadReport {
        long long pairs = 0;       // pairs read
        int entities = 0;          // entities that gave something
        int skipped = 0;           // entities of kinds not read
        int refusedNumbers = 0;    // values refused (not finite, out of range)
        bool binary = false;       // a binary DXF, which is not read
        bool endOfFile = false;    // the 0/EOF pair was met
        bool limitReached = false; // more elements than an import makes
        double unitScale = 10000;  // document units per drawing unit
    };
    const ReadReport& Report() const { return m_report; }

    // The program folder's "EnDxf.lst" opening lines (empty: the built-in ones).
    static void SetProgramFolder(const std::string& folder);
    // Curve flattening quality of the writer (the cut resolution setting).
    static void SetCutResolution(int resolution);

    // ---- writer pieces (exposed for tests) ----
    void WriteDefaultHeader();
    void WriteLine(COLORREF pen, int x1, int y1, int x2, int y2);
    void WriteBezier(COLORREF pen, CPoint p0, CPoint p1, CPoint p2, CPoint p3);
    void WriteArc(COLORREF pen, CPoint centre, CPoint start, int direction, CPoint end);
    void WriteCircleHead(COLORREF pen);

private:
    struct Reader;
    void WriteEntityHead(const char* name, COLORREF pen);
    void WriteReal(double value);
    void WritePath(EPath& path);

    ReadReport m_report;
    long long m_nodesWritten = 0;  // of the write under way, for its progress
};
