#pragma once
// CImportEpsCorel: the import of EPS, AI and PostScript files.  It scans the
// header comments to learn who wrote the file, runs an Illustrator setup
// section, cuts the page body into tokens and hands each one to the
// interpreter dialect that fits the file; the interpreter adds the elements.

#include <filesystem>
#include <string>

#include "formats/postscript/pile.h"
#include "platform/cstring.h"
#include "platform/types.h"

class SDoc;
class DocView;
class PsByteReader;

// What one run found, for the caller's messages.
struct PsImportReport {
    bool opened = false;        // the file could be read
    bool headerEnded = false;   // the header scan found the end of the setup
    bool limitReached = false;  // a bound stopped the run (limit says which)
    PsLimit limit = PsLimit::stack;
    bool readError = false;     // reading failed midway (error says why)
    CString error;
    int elements = 0;           // elements handed to the document
    int tokens = 0;             // tokens of the body
    int unhandled = 0;          // of which matched no operator
    int skippedDrawing = 0;     // unhandled tokens that draw in PostScript or PDF
    CString skippedNames;       // the first few of them, blank-separated
    int refusedNumbers = 0;     // numbers refused as out of range
    bool cutShort = false;      // the file ended inside a path never painted
    // A file that says it follows the document structure ("%!PS-Adobe")
    // ended before its page was shown ("showpage") and before its trailer
    // ("%%Trailer", "%%PageTrailer" or "%%EOF").
    bool endMissing = false;
};

class CImportEpsCorel {
public:
    // The "%%For:" text of the variant producer's files.
    static constexpr const char* kVariantFor = " (ZUR) (ZUR/RAVODO)";

    CImportEpsCorel() = default;
    virtual ~CImportEpsCorel() = default;

    // Imports the file into the document.  type is "AI" for an Illustrator
    // file, "Eps" (any case) for others.  FALSE when the header scan found
    // no end of the setup part (nothing imported); TRUE otherwise, also
    // after a file that did not open (reported) or a run stopped at a bound.
    BOOL Import(CString path, SDoc* doc, DocView* view, CString type, CString* title, bool* flag);
    BOOL Import(const std::filesystem::path& path, SDoc* doc, DocView* view, CString type, CString* title,
                bool* flag);
    // The same over bytes in memory, with the name giving the extension.
    BOOL ImportBytes(std::vector<BYTE> bytes, const CString& name, SDoc* doc, DocView* view, CString type,
                     CString* title);

    const PsImportReport& Report() const { return m_report; }
    // Bounds applied to the interpreter of the next run.
    PsLimits Limits;
    // Called as each block of the file is read, with the bytes read so far:
    // false ends the reading there (the user cancelled it).
    std::function<bool(std::size_t)> OnBlock;

    // Header scan; the findings go to the out arguments.  ext is the file's
    // extension, upper-cased.
    BOOL ScanHeader(PsByteReader& file, CPile& pile, std::string ext, bool& adobe, std::string& title,
                    std::string& creator, std::string& forText);
    // Bytes up to a CR or LF (consumed, not stored); false at the end of the
    // file.  A CR LF pair ends the line as one.
    static BOOL ReadLine(PsByteReader& file, std::string& line);
    std::string ReadArrayToken(PsByteReader& file);
    std::string ReadStringToken(PsByteReader& file);

private:
    // After "image" or "colorimage" of the program's own EPS: reads the
    // picture's hexadecimal rows that follow, as its header (the tokens
    // before the operator) gives their size, and hands the picture to the
    // document when its element opened the pair. Whether it did.
    bool ReadOwnPicture(PsByteReader& file, CPile& pile, const std::vector<std::string>& recent, bool colour);

    // Whether the header held the prolog dictionary of the program's own
    // EPS.
    bool m_ownProlog = false;
    BOOL Run(PsByteReader& file, const CString& name, SDoc* doc, DocView* view, CString type, CString* title);

    PsImportReport m_report;
};
