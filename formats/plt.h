#pragma once
// CPlt: plotter files in the HPGL language.  The reader turns PA, PR, PU,
// PD, CI and SP into paths and circles of the document (other commands are
// passed over; label text, quoted strings, symbols and encoded polylines
// are skipped whole); the writer writes the drawing, or its selection, as
// pen-up and pen-down moves with the pen of each path's colour.
//
// Reading follows the plotter: the pen position is the current point (an
// absolute pair sets it, a relative pair adds to it), every number keeps its
// decimals, a pen chosen by SP stays chosen until the next SP, CI draws a
// circle of its first number about the pen, command letters are taken in
// either case, and a PD before any PU starts at the pen.  A label (LB) is
// not drawn, but leaves the pen at the end of its text as the plotter does:
// the characters' size (SI, SR in the P1-P2 frame that IP sets), the
// direction (DI, DR), the extra space (ES), the label origin (LO) and the
// label's carriage returns, line feeds, backspaces and tabs move it.  A
// character plot (CP) moves the pen by character cells in the same way.
// The file is read byte for byte, as the plotter takes it.

#include <string>
#include <vector>

#include "formats/fichier_imp.h"
#include "platform/types.h"

class SDoc;
class DocView;
class EPath;
class SElem;

class CPlt : public CFichierImp {
public:
    CPlt(const CString& path, int read);
    CPlt(const std::filesystem::path& path, int read);
    ~CPlt() override;

    // Only '-', '.' and the digits: a comma separates two numbers.
    int IsNumberChar(char c) override;

    // Reads the whole file and adds its paths, then its circles, to the
    // document; the import command makes them one undo step.  A large file
    // is read under the progress window: Cancel there adds nothing
    // (Cancelled()).  1, also when the file was not open.
    int Import(SDoc* doc);
    // Writes the file; FALSE when it could not be written (reported) or the
    // user cancelled a long write (Cancelled(), the target left as it was).
    BOOL Export(DocView* view, SDoc* doc, int selectionOnly);

    // Plotter units to document units through the resolution, truncated;
    // false when the point lies beyond what the drawing holds.
    bool ToDocUnits(double x, double y, CPoint& out) const;

    // The commands that draw or place which the reader passed over (scaling,
    // rotation, arcs, fills, labels...), each once, in the order met.
    const std::vector<std::string>& PassedOver() const { return m_passedOver; }
    // The file drew more than kMaxImportElements elements: the reading
    // stopped there.
    bool LimitReached() const { return m_limitReached; }

    // ---- members ----
    COLORREF m_penColor = 0;    // the pen of the last SP
    bool m_penChosen = false;   // an SP with a number was read
    double m_resolution = 1000.0;  // plotter units per inch
    double m_lastX = 0, m_lastY = 0;  // the last pair read (plotter units)
    double m_penX = 0, m_penY = 0;    // the pen position (plotter units)

private:
    struct Reader;
    std::vector<std::string> m_passedOver;
    bool m_limitReached = false;
};
