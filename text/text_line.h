// ETextLine: the text element. A block of text in TrueType or vector (VLM)
// fonts, one CCaractere record per character with its own transform, font,
// colours and outline paths. Lines end with CR (13); a set-up text ends with
// one placeholder record of code 1 that carries the place of the next
// character. Character transforms map glyph units (10000 per inch for a
// character of unit size) to document units.
#pragma once

#include <functional>
#include <vector>

#include "elements/shape.h"
#include "text/text_records.h"
#include "text/text_settings.h"

class CArchive;
class CFont;
class EPath;
struct TextCharPicture;
class SDoc;
namespace gdiplus {
class GraphicsPath;
}

// Codes with a meaning of their own.
inline constexpr int kCodePlaceholder = 1;
inline constexpr int kCodeTab = 9;
inline constexpr int kCodeLineFeed = 10;
inline constexpr int kCodeReturn = 13;
inline constexpr int kCodeSpace = 32;

// Resolution: document units per inch, the height of a unit-size character.
inline constexpr double kTextResolution = 10000.0;
// Font words per glyph unit of a vector-font glyph.
inline constexpr double kVlmDivisor = 12192.0 / 10000.0;
// Origin of the vector-font glyph frame in font words.
inline constexpr double kVlmOriginX = 4064.0;
inline constexpr double kVlmOriginY = 5473.0;
// Outline buffers above this size are fetched at the coarse scale.
inline constexpr int GlyphOutlineByteLimit = 15000;

// The right-to-left vector fonts supplied with the program (file names).
const std::vector<CString>& RightToLeftFontNames();

class ETextLine : public EShape {
  DECLARE_SERIAL(ETextLine)

 public:
  ETextLine();
  ~ETextLine() override;

  // ================= life cycle and class machinery =================
  SElem* Clone() override;
  void CopyFrom(SElem* source) override;
  BOOL IsSameClassAs(SElem* other) override;
  ETextLine* GetTextLine() override { return this; }
  BOOL IsTextLine() override { return 1; }
  // The placed, oriented outlines of every drawable character (a weld's
  // input: direction 1 outer contours, 0 counters).
  void AppendWeldOutlines(CDC* dc, std::vector<EPath*>& outlines) override;
  // The underlines as closed paths placed in the drawing, added to `paths`
  // (the caller owns them); none for a text without underlined letters.
  void AppendUnderlinePaths(CDC* dc, std::vector<EPath*>& paths);
  // An underline bar: its four corners in the drawing (along the baseline's
  // top side, then back along its foot) and the letter that ends it, whose
  // colours it takes.
  struct UnderlineBar {
    CPoint corners[4];
    int lastChar = -1;
  };
  // The bars under the runs of underlined letters from `first` (to the end
  // of its line with `stopAtLineEnd`), each as long as its letters'
  // advances, measured on `dc` (on the screen when null); `counted` says
  // which letters go into a bar (all when empty). What the screen shows,
  // the printer prints, the cutter cuts and the letters' boxes take in.
  std::vector<UnderlineBar> UnderlineBars(CDC* dc, int first, BOOL stopAtLineEnd,
                                          const std::function<bool(const CCaractere&)>& counted = {});
  void SetEngraveDepth(SEngraveDepth depth) override;
  SEngraveDepth GetEngraveDepth() override;
  void SetDepth(double depth) { m_engraveDepth = depth; }
  double GetDepth() const { return m_engraveDepth; }

  // ================= shared character helpers =================
  static Matrice ComposeMatrices(const Matrice& a, const Matrice& b);
  static void OffsetCharLocal(CCaractere& c, double dx, double dy);
  static void GetCharOrigin(const CCaractere& c, double& x, double& y);
  static double GetCharScale(const CCaractere& c);
  CPoint GlyphToDoc(double x, double y, const CCaractere& c) const;
  static void TransformPoint(const Matrice& m, double& x, double& y);
  int IsDrawableChar(const CCaractere& c);
  int IsValidIndex(int i) const { return i >= 0 && i <= GetCount() - 1 ? 1 : 0; }
  void SyncInsertionPoint();
  void StoreCharOrigins();
  void PlaceCaretAtChar(const CCaractere& c);
  void ResetCurrentStyle();
  static void ReleaseVectorFontTables();

  // ================= characters =================
  int GetCount() const { return static_cast<int>(m_chars.size()); }
  // Throws CInvalidArgException outside 0..count-1.
  CCaractere& Char(int i);
  const CCaractere& Char(int i) const;
  std::vector<CCaractere>& Chars() { return m_chars; }
  const std::vector<CCaractere>& Chars() const { return m_chars; }
  void InsertCharAt(int i, const CCaractere& c);
  void RemoveCharAt(int i);

  // ================= line queries =================
  int LineOfIndex(int i) const;
  int GetLineCount() const;
  int LineStartIndex(int n) const;
  int GetLineLength(int n) const;
  CRect AdvanceLineFrom(int i, double distance);
  CRect GetCharsBounds(int first, BOOL stopAtLineEnd, BOOL withPen);
  // The letter's box with the stretch of underline under it, when it is
  // underlined.
  CRect GetUnderlineRect(CCaractere& c);
  void ClearOutlinesOfChar(CCaractere& c);
  static void SetCharOrigin(CCaractere& c, double x, double y);
  BOOL AppendNodePoints(ElemView* view, int kind, int* pointIndex, std::vector<CPoint>* points,
                        const CCaractere& c, const std::vector<CPoint>& nodePoints, int* minX, int* minY,
                        int* maxX, int* maxY, BOOL toDevice);

  // ================= VLM font files =================
  int OpenVlmFont(CString& path, BOOL withKerning);
  static CString GetVlmIndexPath(const CString& fontPath);
  static int GetVlmGlyphSize(int code);
  static int GetVlmGlyphOffset(int code);
  static void ReadVlmData(void* buffer, int byteCount, int bytePosition);
  static unsigned MapToVlmCode(unsigned code);
  static int FoldAccentedCode(int code);
  static BOOL CopyVlmFontFromCd(const CString& fileName);

  // ================= VLM glyphs =================
  void GetGlyphPoints(std::vector<CPoint>& points, std::vector<int>& kinds, CCaractere* ch, CDC* dc,
                      BOOL placed);
  void BuildVlmGlyphPaths(CCaractere* ch);
  CRect DrawVlmChar(BOOL draw, ElemView* view, CDC* dc, int code, double scale, CCaractere* ch, int index,
                    BOOL output, void* unused, BOOL pathBracket, const CRect& referenceBox);
  static CPoint MaxOfFourPoints(const CPoint* p);
  static CPoint MinOfFourPoints(const CPoint* p);
  CRect GetVectorCharBox(int code, CCaractere c, CDC* dc, ElemView* view);

  // ================= VLM writing (font maker) =================
  static int WriteVlmGlyph(CFile& file, const PathArray& paths, int from, int to);
  int ReplaceVlmGlyph(const CString& fontPath, BYTE code, const PathArray* paths);
  void ClearVlmKerning(const CString& fontPath);
  void SetVlmKerning(CDC* dc);

  // ================= colours and styles =================
  BOOL HasNoPen() override;
  BOOL HasNoFill() override;
  void SetBrushColor(COLORREF color, int a) override;
  void SetPenColor(COLORREF color, int a) override;
  void SetBrushStyle(int style, int a) override;
  void SetPenStyle(int style, int a) override;
  void SetBrushHatch(int hatch, int a) override;
  void SetPenWidth(int width, int a) override;
  void SetCharsPenColor(COLORREF c, int first, int last);
  void SetCharsBrushColor(COLORREF c, int first, int last);
  void SetCharsBrushStyle(int s, int first, int last);
  void SetCharsBrushHatch(int h, int first, int last);
  void SetCharsPenStyle(int s, int first, int last);
  COLORREF GetCharPenColor(int i);
  COLORREF GetCharFillColor(int i);
  BOOL HasCharOutlines();
  BOOL AreCharPathsUnflagged();
  void CollectColors(std::vector<COLORREF>& colors);
  void SolidifyNullPens();
  void ExtractPathsOfColor(SElemList& list, COLORREF c);

  // ================= TrueType fonts and metrics =================
  double SelectMetricsFont(CDC* dc, CCaractere& c, BOOL emMode);
  void SelectDisplayFont(ElemView* view, CDC* dc, CCaractere& c, BOOL deviceSize);
  void SelectPrintFont(CDC* dc, CCaractere& c, double divisor);
  void ReleaseFont(CDC* dc);
  // Drops the element's font without touching any context.
  void ForgetFont();
  void ApplyCurrentFont(CDC* dc, CCaractere& c);
  void ReadFontMetrics(CDC* dc, CCaractere& c, double& scale, BOOL measure);
  void MeasureTrueTypeChar(ElemView* view, CDC* dc, CCaractere& c, BOOL remeasure);
  void MeasureGlyphBox(CDC* dc, CCaractere& c);
  void RefreshTrueTypeMetrics(CDC* dc);
  double HeightToFontSize(ElemView* view, CDC* dc, CCaractere& c, double value);
  double FontSizeToHeight(CCaractere& c, double value);
  double GetCharAdvance(int code, CDC* dc, CCaractere& c);
  double GetAdvanceWithTabs(int code, CDC* dc, CCaractere& c, BOOL useSpacing, BOOL remeasure);
  double GetRawCharWidth(CCaractere c, CDC* dc);
  static double CharDistance(const CCaractere& c, double x1, double y1, double x2, double y2);
  static double ScaledLength(double d, const CCaractere& c);
  // A pair kerning in document units along the character's baseline, with
  // its sign: a negative kerning spaces the pair out, as the letters were
  // placed when typed.
  static double ScaledKerning(short kerning, const CCaractere& c);
  double GetAdvanceUpTo(int n, CDC* dc);
  double GetRangeWidth(int first, int last, CDC* dc);
  void ShiftCharAlongBaseline(int distance, CCaractere& c);
  void ShiftLineFrom(double distance, int index);
  int LookUpKerningPair(int first, int second, CDC* dc);
  short GetPairKerning(CCaractere& first, CCaractere& second, CDC* dc);
  short GetKerningAfter(int index, CDC* dc);
  CRect ApplyKerning(int mode, int index, int code, CDC* dc);

  // ================= boxes and bounds =================
  void RecalcBounds(int redraw) override;
  void RecalcCharBounds(int index);
  CRect GetTrueTypeCharBox(int code, CCaractere& c);
  void SetVectorCharBoxFromGlyph(ElemView* view, CCaractere* c);
  CRect GetOutlinePathsBounds(const CCaractere& c) const;
  CRect GetCharsDamageRect(ElemView* view, CDC* dc, int first, int last, BOOL stopAtCR);
  CRect GetLineBox(int index) const;
  void SetTextLength(double oldLength, double newLength);
  void RestoreCurrentStyle(CCaractere* c, CDC* dc);

  // ================= TrueType glyphs =================
  void BuildTrueTypeOutline(CDC* dc, CCaractere& c);
  double DrawTrueTypeGlyph(ElemView* view, CCaractere& c, CDC* dc, int index, BOOL output, BOOL asText);

  // ================= reflow and line metrics =================
  double LineTallestScale(int n, int* outIndex = nullptr, int ignored = -1, BOOL ignore = FALSE);
  int TallestCharBefore(int i);
  double TallestCharToLineEnd(int& i);
  static int MeasureAlongCharY(const CCaractere& c, double d);
  void NextLineOffset(const CCaractere& c, int& dx, int& dy);
  CRect BreakLineAtCaret(ElemView* view, CDC* dc, CCaractere& c);
  CRect AdjustLinesForTypedChar(ElemView* view, CDC* dc, int index, CCaractere& c);
  CRect AdjustLinesForDeletedChar(ElemView* view, CDC* dc, int index, CCaractere& c);
  CRect AdjustLinesForDeletedBreak(ElemView* view, CDC* dc, int k, double* shift);
  CRect ShiftLine(int n, double dx, double dy);
  CRect ShiftChars(int i, BOOL forward, BOOL stopAtLineEnd, double dx, double dy);
  void StoreCharAt(int index, CCaractere c);
  void AppendChar(ElemView* view, CCaractere& c, CDC* dc, BOOL measure);
  void CopyLastCharFont(CCaractere& c);
  void StoreCaretCharStyle();
  void ApplyItalicShear(int oldItalic, const LOGFONTA& requested, int newItalic, LOGFONTA& current);

  // ================= drawing =================
  void Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) override;
  CPen* SelectCharPen(ElemView* view, CDC* dc, const CCaractere& c, CPen* pen);
  CBrush* SelectCharBrush(ElemView* view, CDC* dc, const CCaractere& c, CBrush* brush, BOOL create,
                          bool* selected);
  int PenWidthToDevice(int width, ElemView* view);
  BOOL CanDrawAsGdiText(const CCaractere& c);
  void DrawVectorGlyph(ElemView* view, CDC* dc, CCaractere* c, int unused, BOOL gradientPath);
  CRect DrawUnderlines(CRect clip, CDC* dc, ElemView* view, int first, BOOL stopAtLineEnd, BOOL toPaths,
                       std::vector<EPath*>* paths);
  void DrawTypedChar(const int* code, ElemView* view, CDC* dc, CCaractere* c, int index);
  void DrawOutlineGroups(ElemView* view, CDC* dc, const CRect& clip, int pass);
  int BuildOutlineGroupPath(gdiplus::GraphicsPath* path, int group, CCaractere& out, int pass, BOOL placed,
                            const double* outputMatrix = nullptr);
  int GetMaxOutlineGroup();
  int GetPrevOutlineGroup(int g);

  // ================= editing =================
  void TypeAtCaret(ElemView* view, CDC* dc, int code);
  // Types a character at the caret in a style of its own: the font record
  // (its height in twips), the font name, the colour of its fill and outline,
  // and its height in inches. The next character typed keeps the style of
  // the text at the caret.
  void TypeStyledChar(ElemView* view, CDC* dc, int code, const LOGFONTA& lf, const CString& fontName,
                      COLORREF color, double heightInches);
  void HandleEditKey(ElemView* view, CDC* dc, int virtualKey, bool ctrl = false);
  void ClickAt(int x, int y, CDC* dc, ElemView* view);
  CRect TypeChar(int measure, ElemView* view, CDC* dc, int code, int index, short insert, int useCurrent,
                 int redraw);
  void DeleteChars(ElemView* view, CDC* dc, int first, int last);
  int UpdateCaret(ElemView* view, CDC* dc, int show);
  void MoveCaretTo(ElemView* view, int index);
  void UpdateAnchorRect();
  CRect StoreCurrentStyle(ElemView* view, CDC* dc);
  void SelectChar(int index);
  void FollowCharAttributes(int index);
  CRect ApplyCurrentAttributes(ElemView* view, CDC* dc, int useCurrent, CCaractere& c, int index, int measure,
                               short insert);
  void SyncControlChars();
  int CaretLineUp(int& caret);
  int CaretLineDown(int& caret);
  int FindNearestChar(CPoint point, int& outIndex, int tolerance);
  double GapToNext(int index);
  int BaselineFoot(const CCaractere& c, const CCaractere& next, CPoint& out);
  static void SlideCharAlongBaseline(CCaractere& c, double distance);
  static double AngleOfVector(double x, double y);
  static void PointOnCircle(double angle, double radius, double cx, double cy, double& x, double& y,
                            double& rotation);
  void PlaceNextOnCircle(double width, double advance, const CCaractere& previous, int side, double& x,
                         double& y, double& rotation);
  void MoveCharOnCircle(double distance, CCaractere& c);
  // Turns c about its origin so that its baseline runs as like's does; c
  // takes like's arc angle.
  static void TurnLikeChar(CCaractere& c, const CCaractere& like);
  void TypeCharRightToLeft(ElemView* view, CDC* dc, int code, int index);
  void PrepareNewText(ElemView* view, int x, int y, CCaractere& c);
  void StartText(ElemView* view, CDC* dc, int x, int y);

  // ================= transforms =================
  void Scale(int x0, int y0, double factor, BOOL scalePen) override;
  void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL scalePen) override;
  void Move(int fromX, int fromY, int toX, int toY) override;
  void Rotate(int x, int y, double angle) override;
  void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
  virtual int CutByRect(int left, int bottom, int right, int top, int ignored);
  virtual int HitTestChars(ElemView* view, int x, int y);
  void ScaleCharRange(int left, int bottom, int right, int top, double sx, double sy, int first, int last,
                      BOOL scalePen);
  void TranslateChars(double dx, double dy);
  void TranslateChar(double dx, double dy, int index);
  void MirrorChars();
  void SkewCharRange(int x0, int y0, double factor, int first, int last, BOOL recalcFirst);
  void TrimLeadingSpaces();
  void SuperscriptFrom(int first);
  void CommaSuperscriptFrom(int index);
  void CentSuperscript(int unused);
  void ToggleSuperscript(int index);
  void ToggleSubscript(int index);
  void ScaleChars(double sx, double sy);

  // ================= setting and layout =================
  void InitText(const CString& text, double height, int x, int y, CDC* dc, ElemView* view,
                const CString& fontName, int trueType, const LOGFONTA* lf, bool scaleToMetrics);
  void SetString(const CString& text, CDC* dc, ElemView* view, int caretFlag);
  void SetFont(ElemView* view, CDC* dc, int trueType, const CString& fontName, int caretFlag);
  void ResetLayout(CDC* dc, ElemView* view);
  void WrapLines(ElemView* view, int x, CDC* dc);
  CRect GetLineRect(int n);
  int GetRightmostLine();
  void RebuildLineBoxes();

  // ================= serialisation =================
  void Serialize(CArchive& ar) override;
  void WriteAttributeBlock(CFile* file, int flag) override;
  void ReadAttributeBlock(CFile* file, int* count) override;

  // ================= paths and cut output =================
  void ConvertToPaths(ElemView* view, CDC* dc, std::vector<EPath*>& paths, BOOL placed, BOOL clearOutlines,
                      int tag);
  int CharToPaths(CDC* dc, std::vector<EPath*>& paths, BOOL placed, CCaractere& ch, int mode, BOOL orient);
  void BuildOutlinePaths(const std::vector<CPoint>& points, const std::vector<int>& kinds,
                         std::vector<EPath*>& paths, const CCaractere& ch, BOOL orient);
  void OrientContours(std::vector<EPath*>& paths, const CCaractere& ch);
  void SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job) override;
  void SendToCutterOn(CDC* dc, NDecoupe* job, CCutInfo* info);
  // One path or, when engraving, one copy of it a pass, sent to the job.
  void CutPathOrEngrave(EPath& path, NDecoupe* job, CCutInfo* info);
  void CutCharOutlines(CCaractere& ch, NDecoupe* job, CCutInfo* info);
  void SetParameters(SElemParameters parameters) override;
  void ScatterCircles(SDoc* doc, int length1, int length2, int count);
  void ClearCharOutlines();
  void PlaceCharOutlines(std::vector<EPath*>& paths);
  int GetCharOutlineGroup(int g, std::vector<EPath*>& paths, int index);
  void BuildCharPictures(std::vector<TextCharPicture>& pictures);
  int GetCharPictureInfo(TextCharPicture& picture, int index);
  void BuildDistortionSources();
  void ApplyCharTransform(CPoint& out, double x, double y, const CCaractere& ch) const;
  // Glyph frame to document units for paths (font-word shift and divisor for vector fonts).
  Matrice CharPlacement(const CCaractere& ch) const;
  // Places every node of the path through the character's placement.
  void PlacePathNodes(EPath& path, const CCaractere& ch) const;

  // ================= letter spacing =================
  int GetLongestLine();
  double GetTextSpan();
  double GetSpanWithoutSpacing();
  double GetMaxLineSpacing(int line, double extra);
  void RotateSpacingHandles(ElemView* view, int x, int y, double dx, std::vector<CSpacing>& handles);
  void ApplySpacingHandles(ElemView* view, CDC* dc, std::vector<CSpacing>& handles, double span);
  void CopyLineStartSpacing();

  // ================= alignment and line spacing =================
  void AlignCenterX(int x) override;
  void AlignCenterY(int y) override;
  void AlignLeft(int x, bool caretLineOnly);
  void AlignRight(int x, bool caretLineOnly);
  void AlignCentre(int x, bool caretLineOnly);
  void JustifyLines();
  void SpreadLine(int i, double extra);
  int CountSpaces(int i);
  void AlignLinesTop(int y);
  void AlignLinesBottom(int y);
  void SetLineSpacing(double value, bool spread);
  void SetLineLetterSpacing(double spacing, int line);
  void ScaleLetterSpacing(double oldTotal, double newTotal, int line);
  void FitLineWidth(double currentWidth, double targetWidth, int line);
  void WidenSpaces(double factor, CDC* dc);

  // ================= circles and paths =================
  void DistributeOnArc(ElemView* view, CDC* dc, double startOffset);
  void UnwrapFromCircle(double radius, double cx, double cy);
  void RotateCharsAbout(double angle, double x, double y);
  void RotateCharAbout(int index, double angle, double x, double y);
  void RotateAboutCorner(double angle);
  static double AngleBetween(double x1, double y1, double cx, double cy, double x2, double y2);
  static double ArcAngle(double length, double radius);

  // ================= selection and queries =================
  void BuildSelectionList(std::vector<CTexteSelection>& list);
  CRect SetUnderlineRange(int first, int last, int on);
  CRect SetItalicRange(ElemView* view, int first, int last, int on);
  CString GetString() const;
  CString GetText() const { return GetString(); }
  CString GetTextCrLf() const;
  CString GetFontFileName(int index) const;
  int IsTrueTypeChar(int index) const;
  int IsBlank() const;
  CRect RemoveMarkedOutlines(CCaractere& c);
  CRect RemoveAllMarkedOutlines();
  int HasMarkedOutlines() const;
  int RemoveOutlineGroup(int group, int index);
  static double CharOriginDistance(CCaractere a, CCaractere b);
  int IsRightToLeftFont() const;

  // ================= previews and bitmaps =================
  void PrepareTransformPreview(ElemView* view, BOOL* clearOnly, CDC* dc) override;
  void DrawTransformPreviewTimed(void* unused, int clearOnly, CDC* dc);
  void DrawTransformPreview(CDC* dc, const Matrice* matrix, int a, int b, int rectangleOnly, int d) override;
  BOOL DrawInBitmapDC(SRenderRecord record) override;
  BOOL RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                      int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                      BOOL soften, ElemView* view) override;
  void DrawOutlineGroupsInBitmap(CDC* dc, const CRect& target, int pass, RasterImage* bitmap, int fit,
                                 int offsetX, int offsetY);

  // ================= distortion =================
  void BeginDistortion(int curves, int index, int container) override;
  void ApplyDistortion(ElemDistortionGrid* grid, int value) override;
  void RestoreDistortionSource(int unused) override;
  void ResetDistortion() override;
  // The confirmed pieces go to this document (the view's document).
  void RestoreDistortionInto(SDoc* doc);

  // ================= PostScript and description =================
  void WriteAI(ElemTextOutput* out, void* window) override;
  void WriteEPS(ElemTextOutput* out, int flag) override;
  void Describe(ElemView* view, std::vector<CString>* lines) override;
  void DrawLineMeasures(CDC* dc);

  // ================= printing and export =================
  void DrawPrintable(CDC* dc, double scale, CRect clip) override;
  void DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int mode) override;
  void DrawOutlinePathPolygons(ElemView* view, CDC* dc, const CRect& clip, CCaractere* c);
  void PrintOutlineGroups(ElemView* view, CDC* dc, const CRect& clip, int pass, double scale);
  CRect GetPrintGradientRect(double scale);
  CRect PrintUnderlines(double scale, CRect clip, CDC* dc, ElemView* view, int first, BOOL stopAtLineEnd);

  // ================= text on a path =================
  // The placement of a text laid along a path: where on the path (0 top,
  // 1 bottom, 2 left, 3 right), the path's turning direction, whether it
  // runs inside a closed path, the start offset along the path, the
  // distance from it, and whether the text is laid on one. Kept in the
  // element's effect values, so it saves with the text record.
  struct PathPlacement {
    int position = 0;
    int direction = 0;
    int inside = 0;
    double startOffset = 0.0;
    double distance = 0.0;
    int fitted = 0;
  };
  PathPlacement GetPathPlacement() const;
  void SetPathPlacement(const PathPlacement& p);

  // ================= members, in declared order =================
  CPoint m_curveA[4];
  CPoint m_curveB[3];
  int m_gdiPlusOff = 0;
  std::vector<CPoint> m_previewPoints;
  std::vector<BYTE> m_previewKinds;
  int m_typingComplete = 1;
  int m_gdiTextOff = 0;
  int m_storedWord = 3;
  int m_redrawAll = 0;
  LOGFONTA m_lf{};
  std::vector<CPoint> m_drawnPoints;
  std::vector<int> m_drawnCounts;
  int m_unstarted = 1;
  double m_circleRadius = 0.0;
  double m_circleX = 0.0, m_circleY = 0.0;
  int m_storedFlagA = 0;
  BYTE m_storedFlagB = 1;
  double m_vlmDivisor = kVlmDivisor;
  std::vector<CRect> m_lineBoxes;
  int m_fontSelected = 0;
  Matrice m_currentTransform;
  // current attributes
  LOGFONTA m_curLf{};
  int m_curTrueType = 0;
  CString m_curFontName;
  COLORREF m_curPenColor = 0;
  COLORREF m_curFillColor = 0;
  int m_curBrushStyle = 0;
  int m_curPenStyle = 5;
  int m_curItalic = 0;
  int m_curPenWidth = 1;
  int m_curBrushHatch = 0;
  int m_curUnderline = 0;
  int m_curScriptState = 0;
  BYTE m_storedByteC = 0;
  int m_curAttributesIndex = 0;
  //
  int m_hasCaret = 1;
  int m_selFirst = -1, m_selLast = -1;
  int m_fontKind = 1;
  CString m_fontName;
  short m_openGlyphCount = 0;
  double m_startHeightScale = 1.0;
  CFont* m_font = nullptr;
  CFont* m_savedFont = nullptr;  // selected before the element's font; null when none
  CDC* m_fontDC = nullptr;       // the context m_savedFont was taken from
  CPoint m_insertion;
  int m_caret = 0;
  double m_letterSpacing = 0.12;
  double m_wordSpacing = 1.0;
  int m_insertionViewY = 0;
  double m_storedScale = 1.0;
  double m_xScale = 1.0, m_yScale = 1.0;
  double m_lineSpacing = 1.2;
  std::vector<CCaractere> m_chars;
  CCaractere m_current;
  int m_newPenWidth = 1;
  COLORREF m_newPenColor = 0;
  COLORREF m_newBrushColor = 0;
  int m_newBrushHatch = 0;
  int m_newBrushStyle = 0;
  double m_heightScale = 1.0;
  double m_slantAngle = 0.0;
  double m_circleRotation = 0.0;
  int m_capitalHeight = 1;
  double m_ttMetricsScale = 1.0;
  // The caret line (base point, top point, document units) is kept in the
  // element's two class points; outline paths carry their group number in
  // the path mark and the work mark of one operation in classIndices[1].

 private:
  // The stretch of underline under a letter of advance `adv`: its start and
  // end on the baseline (along the first letter's) and the step from the
  // baseline down to the bar's top, twice it down to its foot.
  void UnderlineStretch(const CCaractere& c, double adv, CPoint& start, CPoint& end, CPoint& down);
  // The letter's advance measured on the screen, with a font of the
  // measure's own: the font the text has chosen on a context stays there.
  double ScreenAdvance(CCaractere& c);
  // The bar as a closed path in the colours of the letter ending it, added
  // to `paths` (the caller owns it).
  void UnderlineBarPath(const UnderlineBar& bar, std::vector<EPath*>& paths);
  void CopyTextMembers(const ETextLine& source);
  void CopyStoredTail(const ETextLine& source);
  void StoreRecord(CArchive& ar);
  void LoadRecord(CArchive& ar);
};

// Makes the text element known to the document: the fonts its texts use are
// gathered for saving, and blank texts are recognised. The program calls it
// once at start-up (it also keeps the element's class registered for files).
void InstallTextElement();
