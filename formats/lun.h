#pragma once
// CLun: LUN files, plotter-style text files of pen-up and pen-down moves in
// millimetres.  Four commands are understood: PU (move), PD (lines), PA
// (absolute coordinates from now on) and PR (relative coordinates from now
// on, and a move).  The pen position is the current point: an absolute pair
// sets it, a relative pair adds to it.  Command letters are taken in either
// case; a PD before any PU starts at the pen.  The writer writes every path,
// ellipse, circle, text outline and group leaf as PU and PD lines with two
// decimals, then "PU 0,0".

#include "formats/fichier_imp.h"
#include "platform/types.h"

class SDoc;
class DocView;

class CLun : public CFichierImp {
public:
    CLun(const CString& path, int read);
    CLun(const std::filesystem::path& path, int read);
    ~CLun() override;

    // Only '-', '.' and the digits: a comma separates two numbers.
    int IsNumberChar(char c) override;

    // Reads the whole file and adds its paths to the document (the import
    // command makes them one undo step).  A large file is read under the
    // progress window: Cancel there adds nothing (Cancelled()).
    void Import(SDoc* doc);
    // Writes the file; FALSE when it could not be written (reported) or the
    // user cancelled a long write (Cancelled(), the target left as it was).
    BOOL Export(DocView* view, SDoc* doc, int selectionOnly);

    // Millimetres to document units (x 10000 / 25.4), truncated; false
    // beyond what the drawing holds.
    static bool ToDocUnits(double mmX, double mmY, CPoint& out);

    // The file drew more than kMaxImportElements paths: the reading stopped
    // there.
    bool LimitReached() const { return m_limitReached; }

    double m_lastX = 0, m_lastY = 0;  // the last pair read (mm)
    double m_penX = 0, m_penY = 0;    // the pen position (mm)

private:
    struct Reader;
    bool m_limitReached = false;
};
