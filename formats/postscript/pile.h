#pragma once
// CPile: the PostScript interpreter of the EPS, AI and PostScript import.
// It is not a general PostScript machine: every operand is a text on an
// operand stack, procedures are never run, and four dispatch routines (the
// Corel procedure set and any other EPS or PostScript file, one variant
// producer, the Flash exporter, Illustrator) turn the operators those
// producers write into path and group elements of a document.
//
// Faults of a file never reach the user from here: operators that find too
// few operands report through ReportError and leave the stack as it was;
// numbers out of range are refused.  What would exhaust memory or time (a
// stack, a token, a nesting, an array, a gsave stack, a path, a fountain or
// an element count beyond its bound) throws PsLimitReached, which ends the
// import with the elements already added kept.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/postscript/ps_records.h"
#include "path/path.h"
#include "platform/types.h"

class SDoc;
class RasterImage;
class SElem;
class ElemView;
class PsGroup;
class PsByteReader;

// The bounds that keep a hostile file from exhausting memory or time.
struct PsLimits {
    int maxStack = 1000000;                  // operands on the stack
    std::size_t maxToken = 4u << 20;         // bytes of one token
    int maxNesting = 256;                    // nested groups, nested arrays
    int maxArray = 65536;                    // elements made by the array operator
    int maxGSave = 4096;                     // saved graphics states
    std::size_t maxSavedValues = 16000000;   // path values held by saved states
    std::size_t maxPathValues = 16000000;    // values of the current path
    int maxFountainBands = 4096;             // bands of one fountain segment
    int maxElements = 1000000;               // elements handed to the document
    std::size_t maxDictionary = 200000;      // dictionary entries
    long maxCrossings = 100000;              // edges crossing where a clip cuts a filled shape or another clip
};

enum class PsLimit {
    stack,
    token,
    nesting,
    array,
    gsave,
    path,
    fountain,
    elements,
    dictionary,
    crossings,
};

// Thrown when a bound of PsLimits is passed.
struct PsLimitReached {
    PsLimit limit;
};

// The clip of a graphics state: the part of the page that painting is cut
// to, in document units of the page (before the import's offset).
struct PsClipRegion {
    std::shared_ptr<EPath> outline;           // its contours
    std::vector<std::vector<CPoint>> rings;   // the contours flattened, each closed back
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // the rings' box
    bool rectangle = false;                   // one upright rectangle: the box
    bool empty = false;                       // nothing is left to paint
    bool nonzero = false;                     // the contours cover by winding, not even-odd

    // The region of a closed outline (owned from here on) by its rule.
    static std::shared_ptr<const PsClipRegion> FromOutline(std::unique_ptr<EPath> outline, bool nonzero = false);
    static std::shared_ptr<const PsClipRegion> Nothing();
    // Inside by the region's rule.
    bool Inside(double x, double y) const;
    // 1 inside, 0 within a couple of units of an edge, -1 outside.
    int Where(double x, double y) const;
    // The parameters (0 to 1) along the segment from a to b at which it
    // crosses the region's edges, appended; one at the very start of the
    // segment only when asked.
    void Crossings(CPoint a, CPoint b, std::vector<double>& at) const;
    void Crossings(double ax, double ay, double bx, double by, std::vector<double>& at, bool withStart = false) const;
};

// Text of a limit for messages (English, the string tables give the user's).
const char* PsLimitName(PsLimit limit);

class CPile {
public:
    // A gradient definition of an Illustrator setup section.
    struct GradientBd {
        std::string Name;  // the name token, parentheses included
        int Type = 0;      // 0 linear, any other radial
        int StopCount = 0;
    };
    // One stop of a gradient definition.
    struct GradientBS {
        double RampPoint = 0.0;
        double MidPoint = 0.0;
        int ColorStyle = 0;  // 0 grey, 1 process, 2 process (not converted), 3 custom with tint, 4 process + 3 values
        double Cyan = 0.0, Magenta = 0.0, Yellow = 0.0, Black = 0.0;
        double Extra[3] = {0.0, 0.0, 0.0};
        std::string ColorName;
        double Tint = 0.0;
    };

    CPile();
    virtual ~CPile();
    CPile(const CPile&) = delete;
    CPile& operator=(const CPile&) = delete;

    // ---- stack and dictionary primitives ----
    bool Push(std::string_view text);
    bool Pop();
    bool PushVar(const std::string& name);
    bool StoreTop(const std::string& name);
    void ReportError(std::string_view text);
    // The element i places below the top (0 the top itself).
    const std::string& Top(int i = 0) const { return OperandStack[static_cast<std::size_t>(StackTop - i)]; }
    int Depth() const { return StackTop + 1; }
    // Sets a dictionary entry (bounded like def).
    void SetVar(const std::string& name, const std::string& value);
    // The entry's value, or an empty text when it is not set.
    std::string GetVar(const std::string& name) const;
    bool HasVar(const std::string& name) const { return Variables.count(name) != 0; }

    // ---- operand-stack, dictionary, array and string operators ----
    bool OpExch();
    bool OpDup();
    bool OpCopy();
    bool OpIndex();
    bool OpDef();
    bool OpLoad();
    bool OpType();
    bool OpEq();
    bool OpNe();
    bool OpNot();
    bool OpOr();
    bool OpAnd();
    bool OpCvi();
    bool OpDiv();
    bool OpSqrt();
    bool OpAstore();
    bool OpAload();
    bool OpCurrentScreen();
    std::string LireString(const std::string& text, std::size_t& position);
    std::string LireArray(const std::string& text, std::size_t& position);
    bool PushElemArray(const std::string& array, std::vector<std::string>* target = nullptr);
    int CountElemArray(const std::string& array);
    bool ReadMatrix(const std::string& array, PsMatrix& m);

    // ---- token tests ----
    static bool IsInteger(std::string_view text);
    static bool IsExponentReal(std::string_view text);
    static bool IsReal(std::string_view text);
    static bool IsNumber(std::string_view text) { return IsInteger(text) || IsReal(text); }
    static bool IsString(std::string_view text);
    static bool IsArray(std::string_view text);

    // ---- arithmetic and comparison ----
    bool OpAdd();
    bool OpSub();
    bool OpMul();
    bool OpNeg();
    bool OpRound();
    bool OpFloor();
    bool OpLe();
    bool OpLt();
    bool OpGt();
    bool OpGe();
    bool OpRoll();
    bool OpArray();

    // ---- matrices ----
    static PsMatrix MakeIdentity() { return PsMatrix{}; }
    static PsMatrix MakeTranslation(double tx, double ty);
    static PsMatrix MakeScaling(double sx, double sy);
    PsMatrix MakeRotation(double degrees) const;
    static PsMatrix MultiplyMatrix(const PsMatrix& m1, const PsMatrix& m2);
    static int InvertMatrix(const PsMatrix& m, PsMatrix& inverse);
    static PsMatrix TranslateMatrix(const PsMatrix& m, double tx, double ty);
    static PsMatrix ScaleMatrix(const PsMatrix& m, double sx, double sy);
    PsMatrix RotateMatrix(const PsMatrix& m, double degrees) const;
    static void TransformPoint(double x, double y, const PsMatrix& m, double& ox, double& oy);
    static int InverseTransformPoint(double x, double y, const PsMatrix& m, double& ox, double& oy);
    static void TransformDistance(double dx, double dy, const PsMatrix& m, double& ox, double& oy);
    static int InverseTransformDistance(double dx, double dy, const PsMatrix& m, double& ox, double& oy);
    static std::string FormatMatrix(const PsMatrix& m);
    bool OpPathBBox();
    bool OpTranslate();

    // ---- gradient definitions (Illustrator setup) and gradient fills ----
    std::string ScanSetup(PsByteReader& file);
    std::string RunSetup(PsByteReader& file) { return ScanSetup(file); }
    std::string ReadStringFromFile(PsByteReader& file);
    bool BeginGradientDef();
    bool AddGradientStop();
    int FindGradient(const std::string& name) const;
    int CountStopsBefore(int n) const;
    long GetStopColor(int stop);
    void SetGradient(SElem* element);
    int ApplyGradientToGroup(PsGroup* group);

    // ---- dispatch routines ----
    bool ExecCorel(std::string token);
    bool ExecVariant(std::string token);
    bool ExecFlash(std::string token);
    bool ExecIllustrator(std::string token);
    bool ExecuteCorelToken(std::string token) { return ExecCorel(std::move(token)); }
    bool ExecuteVariantToken(std::string token) { return ExecVariant(std::move(token)); }
    bool ExecuteFlashToken(std::string token) { return ExecFlash(std::move(token)); }
    bool ExecuteIllustratorToken(std::string token) { return ExecIllustrator(std::move(token)); }
    bool RestorePageMatrix();
    bool CorelApplyFillColor();
    bool VariantSetGray();

    // ---- Illustrator groups ----
    void BeginGroup(bool registerGroup, int kind);
    bool FlushOutlines(PsGroup* picture);
    void EndGroup();
    bool StrokeClosed();
    // "*U" (compound) or "U": ends the innermost group.
    void CloseGroup(bool compound);
    // The end of a run: grestore, then every group still open goes to the
    // document.
    void FinishRun();

    // ---- path, painting and stroke ----
    bool OpMoveTo();
    bool OpLineTo();
    bool OpRLineTo();
    bool OpCurveTo();
    bool OpRCurveTo();
    bool OpCurveToY();
    bool OpCurveToV();
    bool OpClosePath();
    bool OpNewPath();
    bool OpFill(int kind);
    bool OpEoFill();
    bool OwnFill(int kind);
    bool OpFillStroke();
    // "B*": fill (even-odd) and stroke.
    bool OpEoFillStroke();
    bool OwnUnpainted();
    bool ConvertSubpath(int index, EPath& target, const ListChemin& list);
    bool ConvertOwnSubpath(int index, EPath& target);
    void ApplyPaintStyle(EPath& element);
    bool OpGSave();
    bool OpGRestore();
    // "clip" and "W" (nonzero), "eoclip" and "W*" (even-odd): the current
    // path, each subpath closed, cuts the clip down to it by that rule; the
    // path stays current.
    bool OpClip(bool evenOdd = false);
    // "rectclip" (x y width height): the clip cut down to the rectangle;
    // the current path is emptied.
    bool OpRectClip();
    bool GRestore() { return OpGRestore(); }
    bool EmitStroke();

    // ---- graphics state, colours and matrices ----
    bool OpSetLineCap();
    bool OpSetLineJoin();
    bool OpSetMiterLimit();
    bool OpSetDash();
    bool OpSetLineWidth();
    bool OpSetWindingMode();
    bool OpSetOverprint();
    bool OpCurrentOverprint();
    bool OpSetFillRgb();
    bool OpSetStrokeRgb();
    bool OpBeginLayer();
    bool OpMatrix();
    bool OpCurrentMatrix();
    bool OpSetMatrix();
    bool OpConcat();
    bool OpConcatMatrix();
    bool OpRotate();
    bool OpScale();

    // ---- colour operators ----
    bool SetCmykColor();
    COLORREF CmykToColor(double c, double m, double y, double k);
    bool SetRgbColor();
    bool SetGray();
    bool ApplyTint();
    bool CorelSetColor();
    bool CorelProcessColor();
    bool CorelSpotColor();
    bool PackColor();
    bool CmykToRgbTriple();
    bool PopN();
    bool PushSepMode();
    bool PushInkIndex();
    bool PushInkName();

    // ---- Corel procedure set ----
    bool CorelSetBBox();
    bool SetOverprintFlag();
    bool CorelSetFillColor();
    bool CorelSetOutlineColor();
    bool CorelSetFillScreen();
    bool CorelSetOutlineScreen();
    bool CorelSetPenMatrix();
    bool CorelApplyObjectMatrix();
    bool CorelPushMatrix();
    bool CorelSave();
    bool CorelTrapColor();
    bool CorelSetFountain();
    bool CorelSetProcessFountain();
    bool CorelEvalArray(const std::string& token);
    bool CorelFill();
    bool CorelStroke();
    bool CorelFillStroke();
    bool CorelClipGroup();
    bool OpArc();
    bool OpArcn();
    bool AdjustScreen();
    bool CorelPaintPath();

    // ---- Corel fountain fills ----
    bool CorelFountainFill();
    bool FountainSegmentSetup();
    bool FountainCmykIncrements();
    bool FountainBandColor();
    bool FountainNextBand();
    bool FountainLinear();
    bool FountainRadial();
    bool FountainConical();
    bool AppendSquare();
    bool GetInterval();

    // ---- what the import driver reads back ----
    // Elements handed to the document by this interpreter.
    int ElementsAdded() const { return m_elementsAdded; }
    // Numbers refused as out of range, and reports of faults in the file.
    int RefusedNumbers() const { return m_refusedNumbers; }
    int ReportCount() const { return m_reportCount; }
    // Whether a path was begun and never painted (filled, stroked or ended).
    bool HasUnpaintedPath() const
    {
        return CurrentSubpath.HasPoints() || !Subpaths.m_paths.empty() || !WorkPath.m_kinds.empty();
    }
    PsLimits Limits;

    // The program's own EPS (its prolog's dictionary was in the header):
    // there "g" and "gs" save the state that "gr" restores, as its prolog
    // defines them, and "translate" and "scale" place the pictures within
    // such a pair. The matrix is what a pair keeps here; a picture opened
    // by "g" (a picture element's) is read back by the import driver.
    bool OwnEps = false;
    struct OwnSave {
        PsMatrix matrix;
        bool picture = false;  // opened by "g", no clip to a path drawn before
        bool newPath = false;  // "n" met since
    };
    std::vector<OwnSave> OwnSaves;
    // "g", "gs", "gr" and "translate" of the program's own EPS; false for
    // any other token ("n" and "clip" are noted on the way).
    bool OwnStateToken(const std::string& token);
    // Whether the innermost open pair of the program's own EPS is a
    // picture's.
    bool InOwnPicture() const { return !OwnSaves.empty() && OwnSaves.back().picture; }
    // A picture read back from the program's own EPS: its pixels laid over
    // the unit square under the current matrix, handed to the document;
    // false when it could not be.
    bool EmitOwnPicture(RasterImage& image);

    // The operators of a PDF page's content that Ghostscript's PostScript
    // and EPS writers leave in their pages, and that no Illustrator
    // operator spells: "q" and "Q" save and restore the matrix, colours and
    // line width, "cm" concatenates a matrix, "re" appends a rectangle,
    // "rg" and "RG" set the fill and stroke colours ("f*", "B*" and "b*"
    // are read as the Illustrator fills). False for any other token.
    bool PageContentToken(const std::string& token);
    // "g" and "rg" set the colour of strokes as well as of fills (the file's
    // prolog defines them as setgray and setrgbcolor).
    bool OneColour = false;
    struct PageSave {
        PsMatrix matrix;
        COLORREF fill = 0, stroke = 0, last = 0;
        double lineWidth = 1.0;
        std::shared_ptr<const PsClipRegion> clip;
    };
    std::vector<PageSave> PageSaves;

    // ---- members, in declaration order ----
    bool OwnFile = false;
    int GradientCountExpected = 0;
    std::vector<GradientBd> GradientDefs;
    std::vector<GradientBS> GradientStops;
    int CurrentGradient = -1;
    GradientBd PendingDef;
    GradientBS PendingStop;
    int DictMark = -1;
    bool InStream = false;
    int StreamMark = -1;
    int CompoundDepth = 0;
    std::string GradientName;
    double GradientAngle = 0.0;
    bool GradientPending = false;
    double Pi = 3.141592653589793;
    std::vector<PsGroup*> GroupStack;  // open groups, outermost first (owned by GroupRoot)
    std::unique_ptr<PsGroup> GroupRoot;
    PsGroup* CurrentGroup = nullptr;   // GroupRoot's tree or OwnedGroup
    bool VariantSkipFill = false;
    int VariantCompound = 0;
    int GroupLevel = 0;
    EPath WorkPath;
    SDoc* Document = nullptr;
    ElemView* View = nullptr;
    ListChemin Subpaths;
    PostscriptChemin CurrentSubpath;
    ListeGraphicState GStateStack;
    GraphicState GState;
    int FillMode = 2;
    int OffsetX = 0;
    COLORREF FillColor = 0;
    COLORREF StrokeColor = 0xFFFFFF;
    COLORREF LastColor = 0;
    PsMatrix Ctm;
    int LineCap = 512;  // butt
    int LineJoin = 8192;  // miter
    double MiterLimit = 10.0;
    double LineWidth = 1.0;
    std::unordered_map<std::string, std::string> Variables;
    std::vector<std::string> OperandStack;
    int StackTop = -1;
    std::string Scratch;
    std::vector<std::string> ErrorLog;
    std::vector<std::string> ArrayScratch;
    int GroupKind = 0;
    double CurrentX = 0.0;
    double CurrentY = 0.0;
    bool CompoundPathMode = false;
    bool OverprintDefined = false;
    std::unique_ptr<PsGroup> OwnedGroup;  // a clip group opened outside an Illustrator group
    // The clip of the graphics state (null: the whole page), and the clips
    // that gsave saved, one per saved state.
    std::shared_ptr<const PsClipRegion> Clip;
    std::vector<std::shared_ptr<const PsClipRegion>> ClipSaves;

private:
    // Appends a diagnostic line to ErrorLog (bounded).
    void Log(std::string_view text);
    // n operands are there; otherwise reports the text and answers false.
    bool Need(int n, std::string_view report);
    void PushReal(double value);
    void PushInt(long long value);
    void PushBool(bool value) { Push(value ? "true" : "false"); }
    double TopReal(int i = 0);
    int TopInt(int i = 0);
    void PopTimes(int n);
    // Replaces the top in place.
    void SetTop(std::string text);
    bool CompareNumbersOrTexts(int op);
    bool Arithmetic(int op);
    // A point in points mapped to document units (x 10000 / 72, truncated).
    bool ToUnits(double value, int& out);
    // Pen width in document units of LineWidth under the matrix's a term.
    int PenWidthUnits(double width, bool withMatrix);
    void AddPathValues(std::size_t n);
    // Appends the current subpath to Subpaths (copy) when it has at least
    // minNodes nodes.
    bool AppendCurrentSubpath(int minNodes, bool clearAfter);
    // Hands an element (owned) to the document, moved right by OffsetX.
    void EmitToDocument(SElem* element);
    // Hands a finished group to the document.
    void EmitGroup(std::unique_ptr<PsGroup> group);
    // Creates the clip group of "wclip" (outside an Illustrator group).
    PsGroup* NewOwnedGroup(int kind);
    // Hands the open group to the document (grestore, "wclip").
    void HandOverCurrentGroup();
    void CheckNesting(const PsGroup* group);
    bool FillCommon(int kind, bool own, bool evenOdd = false);
    // Cuts the clip down to a closed outline in document units, covered by
    // winding (nonzero) or even-odd.
    void IntersectClip(std::unique_ptr<EPath> outline, bool nonzero = false);
    // The subpaths of the path, cut to the clip before they are filled
    // (closed regions, by the fill's rule) or stroked (lines and curves cut
    // where they leave it).
    void ClipSubpathsForFill(bool evenOdd);
    void ClipSubpathsForStroke();
    bool FillStrokeCommon(bool own, bool evenOdd = false);
    // Fountain helpers.
    bool FountainPaintBand();
    bool FountainShape(double r);
    bool ReadFountainStop(int index, double comps[4], std::string& name, double& tint, double& steps);
    bool FountainRainbowSetup(const double from[5], const double to[5]);
    bool CommonPreface(std::string& token, int dialect, bool& result);
    bool PushNumberToken(const std::string& token);

    SElem* m_lastEmitted = nullptr;  // the last element this import handed over
    int m_elementsAdded = 0;
    int m_refusedNumbers = 0;
    int m_reportCount = 0;
    std::size_t m_pathValues = 0;
    // The fountain segment being drawn: the band colour (tint, cyan,
    // magenta, yellow, black), the end colour, the increments before and
    // after the midpoint, the band counts; the stops of the fountain.
    double m_band[5] = {1, 0, 0, 0, 0};
    double m_bandEnd[5] = {1, 0, 0, 0, 0};
    double m_inc[5] = {0, 0, 0, 0, 0};
    double m_inc2[5] = {0, 0, 0, 0, 0};
    int m_nff = 0;
    int m_fco = 1;
    int m_fi = 0;
    double m_fmp = 50.0;
    std::vector<std::string> m_fountainStops;
    // Rainbow blend of the fountain band being drawn.
    bool m_rainbow = false;
    double m_hsb[3] = {0, 0, 0};
    double m_hsbStep[3] = {0, 0, 0};
    double m_hsbStep2[3] = {0, 0, 0};
    int m_evalDepth = 0;
};
