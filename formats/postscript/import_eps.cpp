#include "formats/postscript/import_eps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "document/doc.h"
#include "formats/postscript/ps_reader.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {

// Header lines longer than this are kept only in part (the markers the scan
// looks for sit at their start).
constexpr std::size_t kMaxHeaderLine = 64 * 1024;
constexpr UINT IDS_CANNOT_OPEN = 29101;

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

std::string ExtensionOf(const CString& name)
{
    const std::string s = PathFromCString(name).filename().string();
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? std::string() : Upper(s.substr(dot + 1));
}

enum class Route { variant, flash, illustrator, general };

// Operators of PostScript and PDF page descriptions that build, paint or
// place a drawing: when a file uses them and its dialect does not run them,
// part of its drawing is missing.
bool IsDrawingOperator(const std::string& t)
{
    static const char* const kOperators[] = {
        "re", "cm", "h", "q", "Q", "rectfill", "rectstroke", "rectclip", "fill", "eofill", "stroke", "moveto",
        "lineto", "curveto", "rmoveto", "rlineto", "rcurveto", "closepath", "newpath", "arc", "arcn", "arct",
        "translate", "scale", "rotate", "concat", "setmatrix", "show", "ashow", "widthshow", "xshow", "glyphshow",
        "image", "imagemask", "colorimage", "sh", "shfill", "Do", "BI", "Tj", "TJ", "ufill", "ueofill", "ustroke",
    };
    for (const char* op : kOperators)
        if (t == op)
            return true;
    return false;
}

}  // namespace

bool CImportEpsCorel::ReadOwnPicture(PsByteReader& file, CPile& pile, const std::vector<std::string>& recent,
                                     bool colour)
{
    // "w h bits [matrix] { ... } image", or "... { ... } false 3 colorimage".
    std::size_t at = recent.size();
    while (at > 0 && recent[at - 1].rfind('[', 0) != 0)
        --at;
    if (at < 4)
        return false;
    const std::size_t matrix = at - 1;
    auto number = [&](std::size_t i, long long& v) {
        if (!CPile::IsInteger(recent[i]))
            return false;
        v = std::strtoll(recent[i].c_str(), nullptr, 10);
        return true;
    };
    long long w, h, bits;
    if (!number(matrix - 3, w) || !number(matrix - 2, h) || !number(matrix - 1, bits))
        return false;
    if (colour && (bits != 8 || recent.size() < 2 || recent[recent.size() - 2] != "3"))
        return false;
    if (!colour && bits != 8 && bits != 1)
        return false;
    if (w < 1 || h < 1 || w > 65535 || h > 65535)
        return false;
    const long long rowBytes = colour ? 3 * w : bits == 8 ? w : (w + 7) / 8;
    const long long total = rowBytes * h;
    if (total > (1LL << 28))
        return false;
    // The rows, as written: pairs of hexadecimal digits, line ends between
    // them. Reading stops at the first byte that is neither, left for the
    // tokens that follow.
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<long long>(total, 1 << 20)));
    int high = -1;
    while (static_cast<long long>(bytes.size()) < total) {
        const int c = file.Peek();
        if (c < 0)
            break;
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            nibble = -1;
        else
            break;
        file.Get();
        if (nibble < 0)
            continue;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<BYTE>(high * 16 + nibble));
            high = -1;
        }
    }
    // A picture cut short, or one that a gradient's fill holds (the shape
    // it fills comes back without it): nothing is added.
    if (static_cast<long long>(bytes.size()) < total || !pile.InOwnPicture())
        return false;
    RasterImage image;
    if (!image.Create(static_cast<int>(w), static_cast<int>(h), 24))
        return false;
    for (long long y = 0; y < h; ++y) {
        const BYTE* row = bytes.data() + y * rowBytes;
        for (long long x = 0; x < w; ++x) {
            COLORREF c;
            if (colour) {
                c = RGB(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            } else if (bits == 8) {
                c = RGB(row[x], row[x], row[x]);
            } else {
                const bool white = (row[x / 8] >> (7 - x % 8)) & 1;
                c = white ? RGB(255, 255, 255) : RGB(0, 0, 0);
            }
            image.SetPixelColor(static_cast<int>(x), static_cast<int>(y), c);
        }
    }
    return pile.EmitOwnPicture(image);
}

BOOL CImportEpsCorel::ReadLine(PsByteReader& file, std::string& line)
{
    line.clear();
    for (;;) {
        const int c = file.Get();
        if (c < 0)
            return FALSE;
        if (c == '\r') {
            if (file.Peek() == '\n')
                file.Get();
            return TRUE;
        }
        if (c == '\n')
            return TRUE;
        if (line.size() < kMaxHeaderLine)
            line.push_back(static_cast<char>(c));
    }
}

BOOL CImportEpsCorel::ScanHeader(PsByteReader& file, CPile& pile, std::string ext, bool& adobe, std::string& title,
                                 std::string& creator, std::string& forText)
{
    // Print files carry PostScript like a PS file.
    if (ext == "PRN")
        ext = "PS";
    creator.clear();
    // Where the page's body of an EPS file starts when its page setup ends.
    const bool epsFile = ext == "EPS";
    bool pageSetupEnded = false;
    std::size_t pageBody = 0;
    bool titleSeen = false;
    bool setupRun = false;
    std::string raw;
    BOOL ok = ReadLine(file, raw);
    bool haveLine = ok || !raw.empty();
    while (haveLine) {
        const std::string line = Upper(raw);
        bool ended = false;
        std::size_t at;
        if ((at = line.find("/AUTOSTEPS")) != std::string::npos && line.size() > 11) {
            std::string v = line.substr(11, 2);
            v.erase(0, v.find_first_not_of(" \t\r\n"));
            v.erase(v.find_last_not_of(" \t\r\n") + 1);
            pile.SetVar("AutoSteps", v);
        }
        if ((at = line.find("%%FOR:")) != std::string::npos)
            forText = line.substr(at + 6);
        if ((at = line.find("%%CREATOR")) != std::string::npos) {
            creator = at + 10 <= line.size() ? line.substr(at + 10) : std::string();
            creator.erase(0, creator.find_first_not_of(' '));
            if (Contains(line, "ADOBE"))
                adobe = true;
        }
        if (Contains(line, "/VIZODICT "))
            m_ownProlog = true;
        // A prolog that defines the page contents' "g" and "rg" as PostScript's
        // setgray and setrgbcolor (cairo's, which Inkscape writes): they set
        // the one colour that fills and strokes.
        if ((raw.rfind("/g ", 0) == 0 && Contains(raw, "setgray")) ||
            (raw.rfind("/rg ", 0) == 0 && Contains(raw, "setrgbcolor")))
            pile.OneColour = true;
        if (!titleSeen && Contains(line, "TITLE")) {
            title = line;
            titleSeen = true;
        }
        if (ext == "EPS" || ext == "PS") {
            if (adobe)
                ended = Contains(line, "%%ENDPAGESETUP");
            else
                ended = Contains(line, "%%ENDPAGESETUP") || Contains(line, "%%ENDSETUP");
        } else if (ext == "AI") {
            if (Contains(line, "%%ENDSETUP")) {
                ended = true;
            } else if (!setupRun && Contains(line, "%%BEGINSETUP")) {
                setupRun = true;
                // The setup ends the header where it stopped: the page body
                // starts right after its "%%EndSetup".
                if (pile.RunSetup(file) == "%%ENDSETUP")
                    return TRUE;
            }
        }
        if (ended)
            return TRUE;  // the body starts with the line after the marker
        if (epsFile && ext == "AI" && !pageSetupEnded && Contains(line, "%%ENDPAGESETUP")) {
            pageSetupEnded = true;
            pageBody = file.Position();
        }
        if (!ok)
            break;
        ok = ReadLine(file, raw);
        haveLine = ok || !raw.empty();
        if (haveLine && ext == "EPS") {
            // An EPS file is scanned by the Illustrator rules from its second
            // line on, its first lines seen again.
            ext = "AI";
            file.SeekToBegin();
        }
    }
    // An EPS file without the setup end of Illustrator and CorelDRAW files
    // whose page setup ends (Ghostscript's EPS writer writes such files):
    // its page's body starts after that end.
    if (pageSetupEnded) {
        file.SeekTo(pageBody);
        return TRUE;
    }
    return FALSE;
}

std::string CImportEpsCorel::ReadArrayToken(PsByteReader& file)
{
    std::string token = "[";
    int depth = 0;
    for (;;) {
        int c = file.Get();
        if (c < 0)
            return std::string();
        if (token.size() > Limits.maxToken)
            throw PsLimitReached{PsLimit::token};
        if (c == '\n' || c == '\t' || c == '\r')
            c = ' ';
        if (c == '[') {
            if (++depth > Limits.maxNesting)
                throw PsLimitReached{PsLimit::nesting};
            token.push_back('[');
        } else if (c == ']') {
            while (token.size() > 1 && (token.back() == ' ' || token.back() == '\t'))
                token.pop_back();
            token.push_back(']');
            if (depth == 0)
                return token;
            --depth;
        } else if (c == ' ') {
            if (token.back() != '[' && token.back() != ' ')
                token.push_back(' ');
        } else {
            token.push_back(static_cast<char>(c));
        }
    }
}

std::string CImportEpsCorel::ReadStringToken(PsByteReader& file)
{
    std::string token = "(";
    int depth = 0;
    for (;;) {
        const int c = file.Get();
        if (c < 0)
            return std::string();
        if (token.size() > Limits.maxToken)
            throw PsLimitReached{PsLimit::token};
        token.push_back(static_cast<char>(c));
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                return token;
            --depth;
        }
    }
}

BOOL CImportEpsCorel::Import(CString path, SDoc* doc, DocView* view, CString type, CString* title, bool* flag)
{
    return Import(PathFromCString(path), doc, view, type, title, flag);
}

BOOL CImportEpsCorel::Import(const std::filesystem::path& path, SDoc* doc, DocView* view, CString type,
                             CString* title, bool* flag)
{
    if (flag)
        *flag = false;
    m_report = PsImportReport{};
    PsByteReader file;
    CFileException error;
    if (!file.Open(path, &error)) {
        AfxMessageBox(LoadStringId(IDS_CANNOT_OPEN), MB_OK);
        return TRUE;
    }
    file.OnBlock(OnBlock);
    return Run(file, CStringFromPath(path), doc, view, type, title);
}

BOOL CImportEpsCorel::ImportBytes(std::vector<BYTE> bytes, const CString& name, SDoc* doc, DocView* view,
                                  CString type, CString* title)
{
    m_report = PsImportReport{};
    PsByteReader file(std::move(bytes));
    return Run(file, name, doc, view, type, title);
}

BOOL CImportEpsCorel::Run(PsByteReader& file, const CString& name, SDoc* doc, DocView* view, CString type,
                          CString* title)
{
    m_report.opened = true;
    m_ownProlog = false;
    try {
        file.SkipBinaryHeader();
    } catch (const CFileException& e) {
        m_report.readError = true;
        m_report.error = e.GetErrorMessage();
        return TRUE;
    }
    CPile pile;
    pile.Limits = Limits;
    pile.Document = doc;
    pile.View = view;
    if (doc) {
        doc->DeselectAll(view);
        const CRect bounds = doc->GetDocumentBounds(true, true);
        pile.OffsetX = bounds.IsRectNull() ? 0 : ElemRight(bounds);
    }

    auto finish = [&]() {
        try {
            pile.FinishRun();
        } catch (const PsLimitReached& l) {
            if (!m_report.limitReached) {
                m_report.limitReached = true;
                m_report.limit = l.limit;
            }
        }
        m_report.elements = pile.ElementsAdded();
        m_report.refusedNumbers = pile.RefusedNumbers();
    };

    bool adobe = false;
    std::string titleLine, creator, forText;
    // A file that follows the document structure ends with a trailer.
    bool structured = false;
    try {
        std::string first;
        ReadLine(file, first);
        structured = first.rfind("%!PS-Adobe", 0) == 0;
        file.SeekToBegin();
    } catch (const CFileException& e) {
        m_report.readError = true;
        m_report.error = e.GetErrorMessage();
        return TRUE;
    }
    try {
        if (!ScanHeader(file, pile, ExtensionOf(name), adobe, titleLine, creator, forText))
            return FALSE;
    } catch (const PsLimitReached& l) {
        m_report.limitReached = true;
        m_report.limit = l.limit;
        return TRUE;
    } catch (const CFileException& e) {
        m_report.readError = true;
        m_report.error = e.GetErrorMessage();
        return TRUE;
    }
    m_report.headerEnded = true;
    if (title)
        *title = CString(titleLine);

    if (Contains(creator, "OSTRAVINE") || Contains(creator, "PAVRINOCRAFT"))
        pile.OwnFile = true;
    pile.OwnEps = pile.OwnFile && m_ownProlog;
    std::string typeWord = Upper(type.str());
    if (adobe || typeWord == "AI") {
        typeWord = "AI";
        pile.SetVar("$ctm", "[1 0.0 0.0 1 0 0]");
        pile.Ctm.tx = 0.0;
        pile.Ctm.ty = 0.0;
    }
    Route route = Route::general;
    if (forText == kVariantFor)
        route = Route::variant;
    else if (creator == "MACROMEDIA FLASH 2.0")
        route = Route::flash;
    else if (typeWord == "AI")
        route = Route::illustrator;

    bool stop = false;
    // The last tokens, for the header of a picture of the program's own EPS.
    std::vector<std::string> recent;
    auto remember = [&](const std::string& token) {
        if (!pile.OwnEps)
            return;
        if (recent.size() >= 16)
            recent.erase(recent.begin());
        recent.push_back(token.size() > 64 ? std::string() : token);
    };
    // A token at a separator, by route.
    auto dispatch = [&](const std::string& token) {
        ++m_report.tokens;
        remember(token);
        bool handled = false;
        // A picture of the program's own EPS; one that is not brought back
        // (a gradient's image) is told as a drawing operator not run.
        if (pile.OwnEps && route == Route::illustrator && (token == "colorimage" || token == "image"))
            handled = ReadOwnPicture(file, pile, recent, token == "colorimage");
        else
            switch (route) {
            case Route::variant: handled = pile.ExecVariant(token); break;
            case Route::flash: handled = pile.ExecFlash(token); break;
            case Route::general: handled = pile.ExecCorel(token); break;
            case Route::illustrator:
                if (token == "%%PageTrailer") {
                    stop = true;
                    return;
                }
                handled = pile.ExecIllustrator(token);
                break;
            }
        if (!handled) {
            ++m_report.unhandled;
            if (IsDrawingOperator(token)) {
                ++m_report.skippedDrawing;
                const std::string names = " " + m_report.skippedNames.str() + " ";
                if (names.find(" " + token + " ") == std::string::npos && m_report.skippedNames.GetLength() < 40) {
                    if (!m_report.skippedNames.IsEmpty())
                        m_report.skippedNames += " ";
                    m_report.skippedNames += token.c_str();
                }
            }
        }
    };
    // Arrays, strings and tokens cut by a comment go to the Corel routine
    // (the variant routine for that producer's files).
    auto dispatchOperand = [&](const std::string& token) {
        ++m_report.tokens;
        remember(token);
        const bool handled = route == Route::variant ? pile.ExecVariant(token) : pile.ExecCorel(token);
        if (!handled)
            ++m_report.unhandled;
    };

    try {
        std::string token;
        bool held = false;
        int c = file.Get();
        bool atEnd = false;
        // The page shown, or the trailer met ("%%Trailer", "%%PageTrailer",
        // "%%EOF"): what follows draws nothing.
        bool trailer = false;
        while (c >= 0 && !stop) {
            if (c == ' ' || c == '\n' || c == '\r') {
                held = false;
                if (!token.empty()) {
                    dispatch(token);
                    if (token == "showpage")
                        trailer = true;
                    if (token == "%%EOF")
                        break;
                }
                token.clear();
                c = file.Get();
                continue;
            }
            if (c == '%') {
                if (!token.empty()) {
                    dispatchOperand(token);
                    token.clear();
                }
                std::string comment = "%";
                int d;
                for (;;) {
                    d = file.Get();
                    if (d < 0 || d == '\t' || d == '\n' || d == '\v' || d == '\f' || d == '\r')
                        break;
                    if (comment.size() < Limits.maxToken)
                        comment.push_back(static_cast<char>(d));  // a longer comment is cut, never dispatched whole
                }
                if (comment.rfind("%%Trailer", 0) == 0 || comment.rfind("%%PageTrailer", 0) == 0 ||
                    comment.rfind("%%EOF", 0) == 0)
                    trailer = true;
                if (comment == "%%EOF" || d < 0) {
                    atEnd = d < 0;
                    break;
                }
                token = std::move(comment);
                held = true;
                c = d;  // the comment's end is examined next, without reading
                continue;
            }
            if (!held) {
                if (token.size() >= Limits.maxToken)
                    throw PsLimitReached{PsLimit::token};
                token.push_back(static_cast<char>(c));
                if (token.size() == 1 && c == '[') {
                    const std::string array = ReadArrayToken(file);
                    if (!array.empty())
                        dispatchOperand(array);
                    token.clear();
                } else if (token.size() == 1 && c == '(') {
                    dispatchOperand(ReadStringToken(file));
                    token.clear();
                }
            }
            c = file.Get();
        }
        if (c < 0)
            atEnd = true;
        // A last token not followed by a line end still counts.
        if (c < 0 && !stop && !token.empty() && !held && token != "%%EOF") {
            dispatch(token);
            if (token == "showpage")
                trailer = true;
        }
        // A file that ends in the middle of a path has lost what followed.
        m_report.cutShort = atEnd && !stop && pile.HasUnpaintedPath();
        // A structured file that ends before its trailer lost its end.
        m_report.endMissing = structured && atEnd && !stop && !trailer;
    } catch (const PsLimitReached& l) {
        m_report.limitReached = true;
        m_report.limit = l.limit;
    } catch (const CFileException& e) {
        m_report.readError = true;
        m_report.error = e.GetErrorMessage();
    }
    finish();
    return TRUE;
}
