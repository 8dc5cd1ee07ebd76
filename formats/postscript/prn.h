#pragma once
// CPrn: the PostScript file object.  Built for reading, it imports print
// files and EPS, AI and PS files: it tells CorelDRAW output from the rest by
// the "%%Creator" comments and hands the file to the EPS/AI import.  Built
// for writing, it writes the drawing or its selection as EPS or Illustrator
// text; the elements write their own bodies through its primitives.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "elements/services.h"
#include "formats/fichier_imp.h"
#include "formats/postscript/import_eps.h"
#include "platform/types.h"

class SDoc;
class DocView;
class SGradient;
class SGradientImage;
class RasterImage;
class PsByteReader;

class CPrn : public CFichierImp, public ElemTextOutput {
public:
    // read non-zero: the file is read; 0: it is created for writing.
    CPrn(const CString& path, int read);
    CPrn(const std::filesystem::path& path, int read);
    ~CPrn() override;

    // ---- reading ----
    // Imports the file into the document.  Problems of the file are told to
    // the user (a bound reached, nothing drawable found, a read error),
    // unless HoldMessages is set: the caller then tells them with
    // TellImportProblems once it knows the file is not something else (a
    // picture under a PostScript name).  The elements read are kept.  A
    // large file is read under the progress window: Cancel there adds
    // nothing and tells nothing (Cancelled()).  The result is that of
    // CImportEpsCorel.
    BOOL Import(SDoc* doc, DocView* view);
    bool HoldMessages = false;
    static void TellImportProblems(const PsImportReport& report);
    // The first "%%Creator" line naming Adobe (adobe set, FALSE), CorelDRAW
    // (TRUE) or the program's own family (own set, TRUE) decides.
    static BOOL DetectCreator(PsByteReader& file, bool& adobe, bool& own);
    // Skips line ends, then reads bytes up to a CR or LF; FALSE at the end.
    static BOOL ReadLine(PsByteReader& file, std::string& line);
    const PsImportReport& LastReport() const { return m_report; }
    // The type word handed to the import ("AI" or "Eps").
    const CString& TypeWord() const { return m_typeWord; }
    // Bounds of the interpreter (tests lower them).
    PsLimits Limits;

    // ---- writing ----
    // Write the drawing or its selection; FALSE when the file could not be
    // written (reported) or the user cancelled a long write (Cancelled(),
    // the target left as it was).
    BOOL ExportEps(DocView* view, SDoc* doc, int selectionOnly);
    BOOL ExportAi(void* target, SDoc* doc, int selectionOnly);
    // title: the drawing's name, written as the file's title; empty for a
    // drawing never saved ("UNTITLED").
    void WriteEpsHeader(int left, int bottom, int right, int top, const std::string& title = {});
    void WriteAiHeader(int left, int bottom, int right, int top);

    // The text sink; the drawing primitives are those of ElemTextOutput.
    // While the elements are written in steps, the program takes its
    // events now and then from here, inside an element as between two.
    void WriteString(const CString& text) override;
    // The gradient as bands, rings, rectangles or image rows.
    void WriteFillByKind(int left, int bottom, int right, int top, const SGradient* gradient) override;
    // Pixel rows as hexadecimal text (24-bit red, green, blue; 8-bit bytes;
    // 1-bit packed bytes).
    void WriteHexRgb(const RasterImage& image) { WriteImageHex24(image); }
    void WriteHex8(const RasterImage& image) { WriteImageHex8(image); }
    void WriteHex1(const RasterImage& image) { WriteImageHex1(image); }
    // The same, a picture's rows counted into the write in steps by their
    // length: a large picture shows the progress window and takes the
    // events as its rows are written.
    void WriteImageHex1(const RasterImage& image) override;
    void WriteRowsHex8(int width, int height, const std::function<const BYTE*(int y)>& row) override;
    void WriteImageHex24(const RasterImage& image) override;
    bool WantsMore() override { return !Cancelled(); }

    void WriteLinearFill(int left, int bottom, int right, int top, const SGradient& gradient);
    void WriteRadialFill(int left, int bottom, int right, int top, const SGradient& gradient);
    void WriteRectangleFill(int left, int bottom, int right, int top, const SGradient& gradient);
    void WriteImageFill(int left, int bottom, int right, int top, const SGradient& gradient);

    // The local time written in the headers; tests fix it.
    static void SetClock(std::function<std::time_t()> clock);
    // "%A, %B %d, %Y" with English names, whatever the locale.
    static std::string FormatCreationDate(std::time_t when);

private:
    void Write(const std::string& text) { CFichierImp::WriteString(text.c_str()); }
    // Each element of the drawing or its selection handed to `write`, in
    // steps (BeginSteps) captioned by the string id: a path weighs its
    // nodes, any other element one. False once the user cancelled.
    bool WriteElementsInSteps(SDoc& doc, int selectionOnly, unsigned captionId,
                              const std::function<void(SElem& element)>& write);
    void WriteImageHeader(int width, int height);
    // Rows of so many characters each about to be written as part of the
    // element being written in steps.
    void WeighRows(long long rows, long long charactersPerRow);
    void ShowImportMessages()
    {
        if (!HoldMessages)
            TellImportProblems(m_report);
    }

    bool m_importFlag = false;
    CString m_typeWord;
    PsImportReport m_report;
    // The write in steps under way: the weight of the elements written,
    // that of the element being written and the lines it wrote so far.
    bool m_stepping = false;
    long long m_weightWritten = 0;
    long long m_elementWeight = 0;
    long long m_elementLines = 0;
    // The weight of each line the element writes (more than one for the
    // long lines of a picture's rows) and that of its lines written before
    // the weight last changed.
    long long m_lineWeight = 1;
    long long m_elementDone = 0;
};
