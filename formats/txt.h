#pragma once
// Two small text readers.  CTxt turns a plain text file into text elements,
// one per non-blank line, each 1.2 inch below the one before, in the
// program's current text font.  CPointxy turns a file of coordinate pairs in
// inches (any characters but digits, '-' and '.' separate numbers; "P", "C",
// "S" and ";" end a run, dropping a number left without its partner) into
// one path.

#include "formats/fichier_imp.h"
#include "platform/types.h"

class SDoc;

class CTxt : public CFichierImp {
public:
    CTxt(const CString& path, int read);
    CTxt(const std::filesystem::path& path, int read);
    ~CTxt() override;
    // Adds one text element per non-blank line, each selected (the import
    // command makes them one undo step).  A file that opens with a UTF-16
    // byte-order mark is read as UTF-16, a UTF-8 mark is passed over; lines
    // that are valid UTF-8 are taken as such, other bytes as Windows-1252.
    // Nothing without a text
    // element maker.  A file beyond the bounds below is refused whole before
    // any element is made (Report().tooLarge).
    void Import(SDoc* doc);

    // What a text import takes: lines kept (blank ones are not counted),
    // characters of one line, characters in all.
    static constexpr int kMaxLines = 5000;
    static constexpr int kMaxLineChars = 2000;
    static constexpr int kMaxChars = 200000;

    struct ReadReport {
        bool tooLarge = false;  // beyond a bound: nothing was made
        int lines = 0;          // text elements made
    };
    const ReadReport& Report() const { return m_report; }

private:
    ReadReport m_report;
};

class CPointxy : public CFichierImp {
public:
    CPointxy(const CString& path, int read);
    CPointxy(const std::filesystem::path& path, int read);
    ~CPointxy() override;
    int IsNumberChar(char c) override;
    // Reads the pairs into one path (a move, then lines) and adds it when it
    // has two points or more (the import command records the undo step); a
    // file that opens with a UTF-16 byte-order mark is read as UTF-16;
    // closed when its ends lie
    // within 10 units.  1, also when the file was not open.
    int Import(SDoc* doc);
    // Inches to document units, truncated; false beyond the drawing.
    static bool ToDocUnits(double x, double y, CPoint& out);
};
