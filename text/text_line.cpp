// The text element: records, life cycle, character geometry and line queries.
#include "text/text_line.h"

#include <algorithm>
#include <cmath>

#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/gfx/gdi.h"
#include "text/text_color_cut.h"
#include "text/text_settings.h"
#include "text/text_view.h"
#include "text/vlm_font.h"

// Holds a text as an array of character records, each with its own transform, font, colours and
// outline paths, and gives the basic operations on it. PathArray owns the outlines and clones them
// on a copy, so two records do not share a path. The geometry helpers read or change one record's
// transform, while the line queries walk the array and take each return code as the end of a line.
// Copying an element carries over its settings and records but leaves the font objects with their
// owner. InstallTextElement must run before the document can use its text services, because it
// fills the static hooks they go through.
IMPLEMENT_SERIAL(ETextLine, EShape, 107 | VERSIONABLE_SCHEMA)

// ---------------------------------------------------------------- PathArray

PathArray::PathArray(const PathArray& other) {
  m_paths.reserve(other.m_paths.size());
  for (const auto& p : other.m_paths) Add(*p);
}

// The clones are built in a local vector first, so if cloning throws, the paths already held stay
// as they were.
PathArray& PathArray::operator=(const PathArray& other) {
  if (this == &other) return *this;
  std::vector<std::unique_ptr<EPath>> copy;
  copy.reserve(other.m_paths.size());
  for (const auto& p : other.m_paths) copy.emplace_back(static_cast<EPath*>(p->Clone()));
  m_paths = std::move(copy);
  return *this;
}

PathArray::~PathArray() = default;

// Being const protects only the array itself: the path comes back as a changeable reference, and
// callers such as ClearOutlinesOfChar empty paths through it.
EPath& PathArray::operator[](int i) const {
  if (i < 0 || i >= GetSize()) AfxThrowInvalidArgException();
  return *m_paths[static_cast<std::size_t>(i)];
}

void PathArray::Add(const EPath& path) {
  // Clone is not a const method, hence the cast. The array keeps its own copy and the caller's
  // path stays with the caller.
  m_paths.emplace_back(static_cast<EPath*>(const_cast<EPath&>(path).Clone()));
}

// Takes the pointer over without cloning: the array deletes the path later, so the caller must
// not.
void PathArray::AddOwned(EPath* path) { m_paths.emplace_back(path); }

void PathArray::RemoveAt(int i) {
  if (i < 0 || i >= GetSize()) AfxThrowInvalidArgException();
  m_paths.erase(m_paths.begin() + i);
}

void PathArray::RemoveAll() { m_paths.clear(); }

// ---------------------------------------------------------------- CCaractere

CCaractere::CCaractere() {
  brushStyle = static_cast<int>(CurrentBrush.lbStyle);
  brushHatch = static_cast<int>(CurrentBrush.lbHatch);
  transform.SetIdentity();
}

CCaractere::CCaractere(const CCaractere& other) {
  CopyFields(other);
  // Only copy construction brings a pen style at or above the limit back to 0. Assignment and
  // moving keep the value as it is.
  if (penStyle >= kPenStyleLimit) penStyle = 0;
}

CCaractere& CCaractere::operator=(const CCaractere& other) {
  if (this != &other) CopyFields(other);
  return *this;
}

// Moving (the character array growing) keeps every field as it is and hands
// the outlines over instead of copying them.
CCaractere::CCaractere(CCaractere&& other) noexcept { MoveFields(std::move(other)); }

CCaractere& CCaractere::operator=(CCaractere&& other) noexcept {
  if (this != &other) MoveFields(std::move(other));
  return *this;
}

// Being noexcept matters: std::vector moves its records on growth only if the move cannot throw.
// Otherwise it would use the copy constructor, which clones every outline and may reset the pen
// style.
void CCaractere::MoveFields(CCaractere&& o) noexcept {
  PathArray preview = std::move(o.previewPaths);
  PathArray outline = std::move(o.outlinePaths);
  CopyFields(o);  // the outlines are empty now: nothing deep is copied
  previewPaths = std::move(preview);
  outlinePaths = std::move(outline);
}

CCaractere::~CCaractere() = default;

// Copies and moves both go through this list. A field added to the record must be added here too,
// or it is lost as soon as the character array grows or a text is cloned.
void CCaractere::CopyFields(const CCaractere& o) {
  code = o.code;
  reserved = o.reserved;
  flagWord = o.flagWord;
  box = o.box;
  storedWord = o.storedWord;
  scriptState = o.scriptState;
  trueType = o.trueType;
  abcA = o.abcA;
  abcB = o.abcB;
  abcC = o.abcC;
  originX = o.originX;
  originY = o.originY;
  storedD1 = o.storedD1;
  storedD2 = o.storedD2;
  sizeFactor = o.sizeFactor;
  heightScale = o.heightScale;
  reservedScale = o.reservedScale;
  xScale = o.xScale;
  yScale = o.yScale;
  rangeValue = o.rangeValue;
  penColor = o.penColor;
  penStyle = o.penStyle;
  brushStyle = o.brushStyle;
  penWidth = o.penWidth;
  fillColor = o.fillColor;
  brushHatch = o.brushHatch;
  circleValue = o.circleValue;
  contourDist1 = o.contourDist1;
  contourDist2 = o.contourDist2;
  letterSpacing = o.letterSpacing;
  reservedScale1 = o.reservedScale1;
  reservedScale2 = o.reservedScale2;
  anchorX = o.anchorX;
  anchorY = o.anchorY;
  secondX = o.secondX;
  secondY = o.secondY;
  arcAngle = o.arcAngle;
  std::copy(std::begin(o.storedInts), std::end(o.storedInts), std::begin(storedInts));
  lf = o.lf;
  storedIntA = o.storedIntA;
  storedDouble = o.storedDouble;
  storedIntB = o.storedIntB;
  previewPaths = o.previewPaths;
  outlinePaths = o.outlinePaths;
  transform = o.transform;
  gm = o.gm;
  measured = o.measured;
  outlineDescent = o.outlineDescent;
  outlineAscent = o.outlineAscent;
  clearedWord = o.clearedWord;
  textAscent = o.textAscent;
  textDescent = o.textDescent;
  fontName = o.fontName;
  replacedFontName = o.replacedFontName;
  replacedLf = o.replacedLf;
  replacementName = o.replacementName;
}

// Replaces only the translation, so the character keeps its scale, slant and rotation.
void CCaractere::SetOrigin(int x, int y) {
  transform.m02 = x;
  transform.m12 = y;
}

// The angle comes in radians and is turned into degrees for SetRotation. The order of the factors
// matters: the existing transform, then the shift of (x, y) to zero, the turn, and the shift back.
void CCaractere::Rotate(double angle, int x, int y) {
  Matrice to, rot, back;
  to.SetTranslation(-x, -y);
  rot.SetRotation(angle * 180.0 / M_PI);
  back.SetTranslation(x, y);
  transform = transform.Multiply(to).Multiply(rot).Multiply(back);
}

// The two scales must be exactly equal, while the cross terms may be off by less than 0.00001. A
// half turn passes as well, since m00 and m11 are then both -1.
BOOL CCaractere::IsPlainScale() const {
  return transform.m11 == transform.m00 && std::fabs(transform.m01) < 0.00001 && std::fabs(transform.m10) < 0.00001
             ? 1
             : 0;
}

CRect CCaractere::GetBox(bool withPen) const {
  CRect r = box;
  // The whole pen width is added on each side: a box from 100 to 200 with a pen of 10 becomes 90
  // to 210.
  if (withPen) r.InflateRect(penWidth, penWidth);
  return r;
}

// ---------------------------------------------------------------- life cycle

ETextLine::ETextLine() {
  m_engravePasses = 1;
  m_reservedFlag = 1;
  // Both ends of the caret line start on one point, so it has no length until PlaceCaretAtChar
  // sets them.
  m_classPoints[0] = CPoint(-1000, -1000);
  m_classPoints[1] = CPoint(-1000, -1000);
  // A new text starts from the settings, pen and brush current at this moment. Later changes to
  // those do not reach it through these copies.
  const CurrentTextSettings& s = TextSettings();
  m_fontKind = s.fontKind;
  m_fontName = s.fontName;
  m_letterSpacing = s.letterSpacing;
  m_wordSpacing = s.wordSpacing;
  m_capitalHeight = s.capitalHeight;
  m_newPenWidth = CurrentPen.lopnWidth.x;
  m_newPenColor = CurrentPen.lopnColor;
  m_newBrushColor = CurrentBrush.lbColor;
  m_newBrushHatch = static_cast<int>(CurrentBrush.lbHatch);
  m_newBrushStyle = static_cast<int>(CurrentBrush.lbStyle);
  m_currentTransform.SetIdentity();
  m_font = new CFont;
}

ETextLine::~ETextLine() {
  ReleaseVectorFontTables();
  if (m_font) {
    m_font->DeleteObject();
    delete m_font;
    m_font = nullptr;
  }
  // This font is only borrowed from a device context, so the pointer is dropped and not deleted.
  m_savedFont = nullptr;
  ClearDistortionLists(1);
}

// Leaves out m_font, m_savedFont and m_fontDC on purpose: each text deletes its own CFont, and a
// shared pointer would be deleted twice. The characters, gradient and effect values are copied by
// CopyFrom.
void ETextLine::CopyTextMembers(const ETextLine& s) {
  m_engraveDepth = s.m_engraveDepth;
  m_gdiTextOff = s.m_gdiTextOff;
  m_redrawAll = s.m_redrawAll;
  m_lf = s.m_lf;
  m_unstarted = s.m_unstarted;
  m_circleRadius = s.m_circleRadius;
  m_circleX = s.m_circleX;
  m_circleY = s.m_circleY;
  m_storedFlagA = s.m_storedFlagA;
  m_storedFlagB = s.m_storedFlagB;
  m_vlmDivisor = s.m_vlmDivisor;
  m_currentTransform = s.m_currentTransform;
  m_curLf = s.m_curLf;
  m_curTrueType = s.m_curTrueType;
  m_curFontName = s.m_curFontName;
  m_curPenColor = s.m_curPenColor;
  m_curFillColor = s.m_curFillColor;
  m_curBrushStyle = s.m_curBrushStyle;
  m_curPenStyle = s.m_curPenStyle;
  m_curItalic = s.m_curItalic;
  m_curPenWidth = s.m_curPenWidth;
  m_curBrushHatch = s.m_curBrushHatch;
  m_curUnderline = s.m_curUnderline;
  m_storedByteC = s.m_storedByteC;
  m_fontKind = s.m_fontKind;
  m_fontName = s.m_fontName;
  m_openGlyphCount = s.m_openGlyphCount;
  m_startHeightScale = s.m_startHeightScale;
  m_insertion = s.m_insertion;
  m_caret = s.m_caret;
  m_letterSpacing = s.m_letterSpacing;
  m_wordSpacing = s.m_wordSpacing;
  m_insertionViewY = s.m_insertionViewY;
  m_storedScale = s.m_storedScale;
  m_xScale = s.m_xScale;
  m_yScale = s.m_yScale;
  m_lineSpacing = s.m_lineSpacing;
  m_current = s.m_current;
  m_newPenWidth = s.m_newPenWidth;
  m_newPenColor = s.m_newPenColor;
  m_newBrushColor = s.m_newBrushColor;
  m_newBrushHatch = s.m_newBrushHatch;
  m_heightScale = s.m_heightScale;
  m_slantAngle = s.m_slantAngle;
  m_circleRotation = s.m_circleRotation;
  m_capitalHeight = s.m_capitalHeight;
  m_ttMetricsScale = s.m_ttMetricsScale;
}

void ETextLine::CopyFrom(SElem* source) {
  auto* s = source ? source->GetTextLine() : nullptr;
  // A null source, the text itself or an element that is not a text leaves this one unchanged.
  if (!s || s == this || !source->IsTextLine()) return;
  // The copy starts out unselected, not in editing and without a label, whatever the state of the
  // source.
  Select(FALSE);
  m_editing = 0;
  m_stepNumber = 0;
  m_labelId = 0;
  m_pen = s->m_pen;
  m_brush = s->m_brush;
  m_gradientRect = s->m_gradientRect;
  CRect b;
  s->GetBounds(&b, FALSE);
  SetBounds(b);
  m_erased = s->m_erased;
  m_fillMode = s->m_fillMode;
  m_lineCap = s->m_lineCap;
  m_lineJoin = s->m_lineJoin;
  m_miterLimit = s->m_miterLimit;
  m_printable = s->m_printable;
  CopyTextMembers(*s);
  // Copying the records clones their outline paths too, so the two texts can be changed
  // separately.
  m_chars = s->m_chars;
  // The gradient is cloned because each text needs one of its own; a source without one passes
  // null.
  SetGradient(s->m_gradient ? s->m_gradient->Clone() : nullptr);
  m_penRescale = s->m_penRescale;
  m_engravePasses = s->m_engravePasses;
  m_engraveDepth = s->m_engraveDepth;
  // These values also hold the placement along a path, so a copied text keeps it.
  m_effectParams = s->m_effectParams;
}

// A damaged drawing may hold anything in the placement's place: values that
// are not numbers, or that no int holds, read as 0.
ETextLine::PathPlacement ETextLine::GetPathPlacement() const {
  auto length = [](double v) { return std::isfinite(v) ? v : 0.0; };
  // The limits lie one beyond the int range because the cast cuts off the fraction: -2147483648.5
  // still becomes -2147483648. A value that is not a number fails both comparisons and gives 0.
  auto whole = [](double v) { return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : 0; };
  PathPlacement p;
  p.startOffset = length(m_effectParams.first[0]);
  p.distance = length(m_effectParams.first[1]);
  p.position = whole(m_effectParams.first[2]);
  p.direction = whole(m_effectParams.first[3]);
  p.inside = whole(m_effectParams.second[0]);
  p.fitted = whole(m_effectParams.second[1]);
  return p;
}

// The position is held to 0..3 and the flags become 0 or 1, so a direction of -1 is stored as 1.
// The two lengths are stored unchecked, and GetPathPlacement turns them into 0 if they are not
// finite.
void ETextLine::SetPathPlacement(const PathPlacement& p) {
  m_effectParams.first[0] = p.startOffset;
  m_effectParams.first[1] = p.distance;
  m_effectParams.first[2] = std::clamp(p.position, 0, 3);
  m_effectParams.first[3] = p.direction ? 1 : 0;
  m_effectParams.second[0] = p.inside ? 1 : 0;
  m_effectParams.second[1] = p.fitted ? 1 : 0;
}

// The new element belongs to the caller.
SElem* ETextLine::Clone() {
  auto* t = new ETextLine;
  t->CopyFrom(this);
  return t;
}

BOOL ETextLine::IsSameClassAs(SElem* other) { return other ? other->IsTextLine() : 0; }

void ETextLine::SetEngraveDepth(SEngraveDepth depth) {
  m_engraveDepth = depth.depth;
  m_engravePasses = depth.passes;
}

SEngraveDepth ETextLine::GetEngraveDepth() {
  SEngraveDepth d;
  d.depth = m_engraveDepth;
  d.passes = m_engravePasses;
  return d;
}

// ---------------------------------------------------------------- characters

CCaractere& ETextLine::Char(int i) {
  if (i < 0 || i >= GetCount()) AfxThrowInvalidArgException();
  return m_chars[static_cast<std::size_t>(i)];
}

const CCaractere& ETextLine::Char(int i) const {
  if (i < 0 || i >= GetCount()) AfxThrowInvalidArgException();
  return m_chars[static_cast<std::size_t>(i)];
}

// An index equal to the count appends. The record may be one of this text's own, since
// vector::insert allows for that.
void ETextLine::InsertCharAt(int i, const CCaractere& c) {
  if (i < 0 || i > GetCount()) AfxThrowInvalidArgException();
  m_chars.insert(m_chars.begin() + i, c);
}

// Later characters move down by one index. The caret and selection indices are not adjusted here,
// nor in InsertCharAt, so that is left to the caller.
void ETextLine::RemoveCharAt(int i) {
  if (i < 0 || i >= GetCount()) AfxThrowInvalidArgException();
  m_chars.erase(m_chars.begin() + i);
}

// ---------------------------------------------------------------- character geometry

Matrice ETextLine::ComposeMatrices(const Matrice& a, const Matrice& b) { return b.Multiply(a); }

// The offset is measured along the character's own axes, so it is scaled and turned with it. With
// m00 = 0.5 and m10 = 0, a dx of 100 moves the origin by 50 document units in x.
void ETextLine::OffsetCharLocal(CCaractere& c, double dx, double dy) {
  const Matrice& m = c.transform;
  c.transform.m02 += m.m00 * dx + m.m01 * dy;
  c.transform.m12 += m.m10 * dx + m.m11 * dy;
}

void ETextLine::GetCharOrigin(const CCaractere& c, double& x, double& y) {
  x = c.transform.m02;
  y = c.transform.m12;
}

double ETextLine::GetCharScale(const CCaractere& c) {
  // This is the length of the transformed vertical unit vector, so a rotation does not change it:
  // a character of scale 2 turned by 90 degrees has m01 = -2 and m11 = 0 and still gives 2.
  return std::hypot(c.transform.m01 * kTextResolution, c.transform.m11 * kTextResolution) / kTextResolution;
}

CPoint ETextLine::GlyphToDoc(double x, double y, const CCaractere& c) const {
  double gx = x, gy = y;
  // Vector glyphs are stored in font words about an origin of their own. With the default divisor
  // of 1.2192, an x of 16256 is 12192 words from the origin, which makes 10000 glyph units.
  if (!c.trueType) {
    gx = (x - kVlmOriginX) / m_vlmDivisor;
    gy = (y - kVlmOriginY) / m_vlmDivisor;
  }
  const Matrice& m = c.transform;
  const double X = m.m00 * gx + m.m01 * gy + m.m02;
  const double Y = m.m10 * gx + m.m11 * gy + m.m12;
  // The cast rounds towards zero, unlike AppendNodePoints, which rounds down: -0.5 becomes 0 here
  // and -1 there.
  return CPoint(static_cast<int>(X), static_cast<int>(Y));
}

void ETextLine::TransformPoint(const Matrice& m, double& x, double& y) { m.TransformPoint(x, y); }

int ETextLine::IsDrawableChar(const CCaractere& c) {
  if (c.trueType) return (c.code != 1 && c.code != 13 && c.code != 32 && c.code != 9) ? 1 : 0;
  const unsigned mapped = MapToVlmCode(static_cast<unsigned>(c.code));
  if (mapped == 1 || mapped == 13 || mapped == 32 || mapped == 9) return 0;
  // The code range comes from whatever font vlm::Font() returns, not from the character's own font
  // name, so for vector text the answer depends on that font.
  const vlm::OpenFont& f = vlm::Font();
  return (mapped >= static_cast<unsigned>(f.firstCode) && mapped <= static_cast<unsigned>(f.lastCode)) ? 1 : 0;
}

// Needs at least one record: Char(0) throws for an empty text.
void ETextLine::SyncInsertionPoint() {
  const CCaractere& c = Char(0);
  m_insertion = CPoint(static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12));
}

void ETextLine::StoreCharOrigins() {
  for (CCaractere& c : m_chars) {
    c.originX = c.transform.m02;
    c.originY = c.transform.m12;
  }
}

void ETextLine::PlaceCaretAtChar(const CCaractere& c) {
  // The caret's height is given in glyph units and goes through the character's transform, so the
  // caret leans and grows with the letter. A TrueType letter of unit scale at (500, 200) gets its
  // top at (500, 8200).
  const double h = c.trueType ? 8000.0 : 10000.0;
  double tx = 0, ty = h;
  c.transform.TransformPoint(tx, ty);
  m_classPoints[0].x = static_cast<int>(c.transform.m02);
  m_classPoints[0].y = static_cast<int>(c.transform.m12);
  m_classPoints[1].x = static_cast<int>(tx);
  m_classPoints[1].y = static_cast<int>(ty);
}

void ETextLine::ResetCurrentStyle() {
  m_curItalic = 0;
  m_curUnderline = 0;
  m_currentTransform.m01 = 0;
  m_currentTransform.m10 = 0;
  // With the cross terms cleared, this also removes any separate vertical scale: m00 = 1.5 and m11
  // = 2 leave both at 1.5.
  m_currentTransform.m11 = m_currentTransform.m00;
}

// Static, because the tables belong to the vlm module and not to one text. The destructor of each
// text calls it as well.
void ETextLine::ReleaseVectorFontTables() { vlm::ReleaseTables(); }

// ---------------------------------------------------------------- line queries

int ETextLine::LineOfIndex(int i) const {
  if (i > GetCount() - 1) return 0;
  int n = 0;
  for (int k = 0; k < i; ++k)
    if (m_chars[static_cast<std::size_t>(k)].code == kCodeReturn) ++n;
  return n;
}

// The last record is not itself counted as a break. The codes 65, 13, 1 give two lines, the second
// holding only the placeholder, and an empty text gives 1.
int ETextLine::GetLineCount() const { return LineOfIndex(GetCount() - 1) + 1; }

int ETextLine::LineStartIndex(int n) const {
  if (n <= 0) return -1;
  int j = 1, i = 0;
  const int count = GetCount();
  while (j < n && i < count) {
    if (m_chars[static_cast<std::size_t>(i)].code == kCodeReturn) ++j;
    ++i;
  }
  return (j == n && i <= count - 1) ? i : -1;
}

int ETextLine::GetLineLength(int n) const {
  const int s = LineStartIndex(n);
  if (s < 0) return 0;
  int length = 0;
  for (int i = s; i < GetCount() - 1; ++i) {
    const int code = m_chars[static_cast<std::size_t>(i)].code;
    if (code == kCodeReturn || code == kCodePlaceholder) break;
    ++length;
  }
  return length;
}

// Moves the characters from i up to and including the line's return, and gives back the area their
// boxes covered before the move. A distance of 0 moves nothing and gives an empty rectangle.
CRect ETextLine::AdvanceLineFrom(int i, double distance) {
  CRect r(0, 0, 0, 0);
  if (distance == 0) return r;
  bool first = true;
  for (int k = i; k < GetCount(); ++k) {
    CCaractere& c = Char(k);
    // The box is read before the move, so the result shows where the letter was.
    CRect b = c.box;
    b.NormalizeRect();
    if (first) {
      r = b;
      first = false;
    } else {
      r.UnionRect(r, b);
    }
    // On a circle a letter moves along the circle, not off it.
    if (m_circleRadius != 0)
      MoveCharOnCircle(distance, c);
    else
      OffsetCharLocal(c, distance, 0);
    if (c.code == kCodeReturn) break;
  }
  r.NormalizeRect();
  return r;
}

CRect ETextLine::GetCharsBounds(int first, BOOL stopAtLineEnd, BOOL withPen) {
  CRect result(0, 0, 0, 0);
  const int count = GetCount();
  if (first > count - 1 || first < 0) return result;
  int start = first;
  // Leading blanks are skipped only when the whole rest of the text is wanted. For a single line
  // the start must stay put, or skipping over its return would measure the next line instead.
  if (!stopAtLineEnd) {
    while (start < count - 1 && !IsDrawableChar(m_chars[static_cast<std::size_t>(start)])) ++start;
  }
  result = m_chars[static_cast<std::size_t>(start)].box;
  result.NormalizeRect();
  for (int i = start; i < count; ++i) {
    CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    if (IsDrawableChar(c)) {
      CRect b = c.box;
      b.NormalizeRect();
      // UnionRect ignores an empty rectangle, so a flat box, such as that of a straight stroke,
      // would drop out of the result if it were not widened.
      if (b.Width() == 0) {
        b.left -= 10;
        b.right += 10;
      }
      if (b.Height() == 0) {
        b.top -= 10;
        b.bottom += 10;
      }
      if (withPen) b.InflateRect(c.penWidth, c.penWidth);
      // Boxes 100000000 units wide or more are kept out of the union. The difference is taken in
      // long long because it can exceed an int: 2000000000 less -2000000000 is 4000000000.
      if (static_cast<long long>(b.right) - b.left < 100000000LL) result.UnionRect(result, b);
    }
    if (stopAtLineEnd && c.code == kCodeReturn) break;
  }
  return result;
}

CRect ETextLine::GetUnderlineRect(CCaractere& c) {
  if (!c.lf.lfUnderline || !IsDrawableChar(c)) return c.box;
  CPoint start, end, down;
  UnderlineStretch(c, ScreenAdvance(c), start, end, down);
  // The bar lies between one and two steps below the baseline. The rectangle is taken from all
  // four corners because the bar of a turned text is tilted.
  const CPoint corners[4] = {start + down, end + down, end + down + down, start + down + down};
  const CPoint lo = MinOfFourPoints(corners), hi = MaxOfFourPoints(corners);
  return CRect(lo.x, lo.y, hi.x, hi.y);
}

void ETextLine::UnderlineStretch(const CCaractere& c, double adv, CPoint& start, CPoint& end, CPoint& down) {
  // The first character's transform sets the direction and thickness for the whole text, so the
  // underline does not change with the size of each letter.
  const Matrice T = GetCount() > 0 ? Char(0).transform : c.transform;
  double vx0 = 0, vy0 = 0, vx = 0, vy = -1000;
  T.TransformPoint(vx0, vy0);
  T.TransformPoint(vx, vy);
  // Subtracting the transformed zero point removes the translation and leaves a pure step. At unit
  // scale without rotation it is (0, -1000).
  down = CPoint(static_cast<int>(vx - vx0), static_cast<int>(vy - vy0));
  double x0 = 0, y0 = 0, x1 = adv, y1 = 0;
  T.TransformPoint(x0, y0);
  T.TransformPoint(x1, y1);
  start = CPoint(static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12));
  end = CPoint(static_cast<int>(c.transform.m02 + (x1 - x0)), static_cast<int>(c.transform.m12 + (y1 - y0)));
  // The transform has scaled adv once more, so the segment is corrected to the advance itself. At
  // a scale of 0.5, an adv of 600 gives a segment of 300, and the missing 300 is passed on.
  SCalcul::ExtendSegment(start.x, start.y, &end, adv - SCalcul::Distance(start.x, start.y, end.x, end.y));
}

double ETextLine::ScreenAdvance(CCaractere& c) {
  if (!c.trueType) return GetAdvanceWithTabs(c.code, nullptr, c, TRUE, TRUE);
  CFont own;
  CFont* const font = m_font;
  CFont* const saved = m_savedFont;
  CDC* const fontDC = m_fontDC;
  const int selected = m_fontSelected;
  // The measure runs on a local font with empty selection fields, so the font the text has
  // selected on another context is not touched.
  m_font = &own;
  m_savedFont = nullptr;
  m_fontDC = nullptr;
  m_fontSelected = 0;
  CDC* dc = ScreenMeasureDC();
  const double adv = GetAdvanceWithTabs(c.code, dc, c, TRUE, TRUE);
  // Must come before the members are put back: ReleaseFont works on the element's font fields,
  // which still describe the local font, and that font ends with this function.
  ReleaseFont(dc);
  m_font = font;
  m_savedFont = saved;
  m_fontDC = fontDC;
  m_fontSelected = selected;
  return adv;
}

void ETextLine::ClearOutlinesOfChar(CCaractere& c) {
  // Without outlines nothing changes, so the costly new measurement of the text is spared.
  if (c.outlinePaths.IsEmpty()) return;
  for (int i = 0; i < c.outlinePaths.GetSize(); ++i) {
    c.outlinePaths[i].m_kinds.clear();
    c.outlinePaths[i].m_points.clear();
  }
  c.outlinePaths.RemoveAll();
  // The text's boxes change with the outlines of one of its own letters; a
  // letter copied out (put back by the caller, which measures it there)
  // leaves them as they are, and the whole text is not measured again for
  // each letter of a line moved along.
  const bool own = !m_chars.empty() && &c >= m_chars.data() && &c < m_chars.data() + m_chars.size();
  if (own) RecalcBounds(0);
}

// Shifts by the difference between the wanted and the present origin, after the existing
// transform, so only the translation changes.
void ETextLine::SetCharOrigin(CCaractere& c, double x, double y) {
  Matrice t;
  t.SetTranslation(x - c.transform.m02, y - c.transform.m12);
  c.transform = ComposeMatrices(t, c.transform);
}

// Handles one node kind per call: appends its points, moves *pointIndex past the nodes it used and
// widens the min/max values, which stay in document units even when the points are device ones.
// Returns 0 if a device point lies beyond the limit, but the points are appended all the same.
BOOL ETextLine::AppendNodePoints(ElemView* view, int kind, int* pointIndex, std::vector<CPoint>* points,
                                 const CCaractere& c, const std::vector<CPoint>& nodePoints, int* minX,
                                 int* minY, int* maxX, int* maxY, BOOL toDevice) {
  const double limit = view ? view->DeviceCoordinateLimit() : 32767.0;
  BOOL ok = 1;
  const Matrice& m = c.transform;
  auto place = [&](const CPoint& p) {
    const double x = m.m00 * p.x + m.m01 * p.y + m.m02;
    const double y = m.m10 * p.x + m.m11 * p.y + m.m12;
    // Rounding down treats both sides of zero alike, where a plain cast would pull negative values
    // towards zero.
    return CPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  };
  auto extend = [&](const CPoint& d) {
    *minX = std::min(*minX, static_cast<int>(d.x));
    *minY = std::min(*minY, static_cast<int>(d.y));
    *maxX = std::max(*maxX, static_cast<int>(d.x));
    *maxY = std::max(*maxY, static_cast<int>(d.y));
  };
  auto toDev = [&](const CPoint& d) { return (toDevice && view) ? view->DocToDev(d.x, d.y) : d; };
  auto beyond = [&](const CPoint& p) { return std::fabs(static_cast<double>(p.x)) > limit || std::fabs(static_cast<double>(p.y)) > limit; };
  const int n = static_cast<int>(nodePoints.size());
  int& idx = *pointIndex;
  switch (kind) {
    case kNodeMove:
    case kNodeLine: {
      if (idx >= n) return 1;
      const CPoint d = place(nodePoints[static_cast<std::size_t>(idx)]);
      extend(d);
      const CPoint p = toDev(d);
      if (toDevice && beyond(p)) ok = 0;
      points->push_back(p);
      idx += 1;
      break;
    }
    case kNodeBezier: {
      // A curve starts at the node before it and needs three more. If they are not there, nothing
      // is drawn, but the index still moves on to keep step with the list of kinds.
      if (idx + 3 > n || idx < 1) {
        idx += 3;
        break;
      }
      CPoint ctrl[4];
      ctrl[0] = toDev(place(nodePoints[static_cast<std::size_t>(idx) - 1]));
      for (int k = 0; k < 3; ++k) ctrl[k + 1] = toDev(place(nodePoints[static_cast<std::size_t>(idx + k)]));
      long long L = 0;
      // The sum of the steps between control points is never less than the curve's length. The
      // widening to long long comes before the subtraction, so distant points do not overflow.
      for (int k = 0; k < 3; ++k) L += std::llabs(static_cast<long long>(ctrl[k + 1].x) - ctrl[k].x) + std::llabs(static_cast<long long>(ctrl[k + 1].y) - ctrl[k].y);
      if (L > 2) {
        // The sample count follows the size: L = 40 gives 24, L = 3 gives 5 and is raised to 6,
        // and L = 200 gives 104 and is set to 30.
        long long cnt = L / 2 + 4;
        if (cnt < 6) cnt = 6;
        if (cnt > 100) cnt = 30;
        std::vector<CPoint> samples(static_cast<std::size_t>(cnt));
        SCalcul::EvalBezierPoints(ctrl, 4, samples.data(), static_cast<int>(cnt));
        const std::size_t first = points->size();
        // Sample 0 is the start, which the previous node has already added. With 6 samples,
        // numbers 1 to 4 are appended and the last of these is then replaced by the exact end
        // point.
        for (long long k = 1; k <= cnt - 2; ++k) points->push_back(samples[static_cast<std::size_t>(k)]);
        if (points->size() > first) points->back() = ctrl[3];
        for (std::size_t k = first; k < points->size(); ++k) {
          const CPoint p = (*points)[k];
          // Device samples are turned back into document units, since the limits are kept in
          // those.
          extend(toDevice && view ? textview::DevToDoc(view, p.x, p.y) : p);
          if (toDevice && beyond(p)) ok = 0;
        }
      } else {
        points->push_back(ctrl[3]);
        extend(place(nodePoints[static_cast<std::size_t>(idx) + 2]));
        if (toDevice && beyond(ctrl[3])) ok = 0;
      }
      idx += 3;
      break;
    }
    case kNodeQuadratic: {
      if (idx + 2 > n || idx < 1) {
        idx += 2;
        break;
      }
      CPoint ctrl[3];
      ctrl[0] = toDev(place(nodePoints[static_cast<std::size_t>(idx) - 1]));
      ctrl[1] = toDev(place(nodePoints[static_cast<std::size_t>(idx)]));
      ctrl[2] = toDev(place(nodePoints[static_cast<std::size_t>(idx) + 1]));
      CPoint samples[20];
      SCalcul::EvalBezierPoints(ctrl, 3, samples, 20);
      // Starts at 1 because sample 0 repeats the previous node, so a quadratic curve adds 19
      // points whatever its size.
      for (int k = 1; k < 20; ++k) {
        points->push_back(samples[k]);
        extend(toDevice && view ? textview::DevToDoc(view, samples[k].x, samples[k].y) : samples[k]);
        if (toDevice && beyond(samples[k])) ok = 0;
      }
      idx += 2;
      break;
    }
    // An arc adds no points; only its three nodes are passed over.
    case kNodeArc:
      idx += 3;
      break;
    default:
      break;
  }
  return ok;
}

// ---------------------------------------------------------------- right-to-left fonts

const std::vector<CString>& RightToLeftFontNames() {
  // The right-to-left fonts of the vector font set.
  static const std::vector<CString> names = {
      "ARABIC.VLM",  "ARABIC2.VLM", "ARABIC3.VLM", "FARSI.VLM",  "FARSI2.VLM",  "HEBREW.VLM",
      "HEBREW2.VLM", "HEBREW3.VLM", "URDU.VLM",    "SYRIAC.VLM", "THAANA.VLM",  "YIDDISH.VLM"};
  return names;
}

int ETextLine::IsRightToLeftFont() const {
  // Takes the later of the two separators, so either kind of path works: in FONTS/URDU.VLM the cut
  // is at 5 and the name starts at 6. Without a separator both searches give -1 and the whole name
  // is used.
  const int cut = std::max(m_fontName.ReverseFind('\\'), m_fontName.ReverseFind('/'));
  const CString name = cut < 0 ? m_fontName : m_fontName.Mid(cut + 1);
  for (const CString& n : RightToLeftFontNames())
    if (n == name) return 1;
  return 0;
}

// ---------------------------------------------------------------- registration

#include "document/doc.h"

// The document calls texts through these static hooks and so needs no knowledge of ETextLine. Each
// hook does nothing for a null element or one that is not a text, or answers false in the case of
// the blank test.
void InstallTextElement() {
  SDoc::s_fontCollector = [](SElem* e, std::vector<FontUse>& uses) {
    ETextLine* t = e ? e->GetTextLine() : nullptr;
    if (!t) return;
    for (const CCaractere& c : t->Chars()) {
      if (c.code == kCodePlaceholder || c.fontName.IsEmpty()) continue;
      // A font is listed once per name and kind, so a TrueType and a vector font of the same name
      // both appear. The font record kept is that of the first character found using it.
      const bool listed = std::any_of(uses.begin(), uses.end(), [&](const FontUse& u) {
        return u.trueType == (c.trueType != 0) && u.name == c.fontName;
      });
      if (listed) continue;
      FontUse use;
      use.name = c.fontName;
      use.trueType = c.trueType != 0;
      use.logFont = c.lf;
      uses.push_back(use);
    }
  };
  SDoc::s_isBlankText = [](SElem* e) {
    ETextLine* t = e ? e->GetTextLine() : nullptr;
    return t && t->IsBlank();
  };
  // The colour services of the document: the texts' colours, pens for the
  // cut preview, and character outlines for the weed lines.
  SDoc::s_textColors = [](SElem* e, std::vector<COLORREF>& colours) {
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) t->CollectColors(colours);
  };
  SDoc::s_textSolidifyNullPens = [](SElem* e) {
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) t->SolidifyNullPens();
  };
  // The lettering of one colour for the colour-by-colour cut.
  SDoc::s_textPathsOfColor = [](SDoc&, SElem* e, SElemList& out, COLORREF colour) {
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) CollectTextPathsOfColor(*t, ScreenMeasureDC(), out, colour, false);
  };
  SDoc::s_textOutlines = [](SElem* e, DocView* view, CDC* dc, std::vector<EPath*>& out) {
    // Without a context of the caller's the letters are read on the screen's.
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) t->ConvertToPaths(view, dc ? dc : ScreenMeasureDC(), out, 1, 0, -1);
  };
  // The alignment of a single selected text lines up its lines inside it;
  // top, bottom and the vertical centre move the text as one block.
  SDoc::s_alignTextLines = [](SElem* e, int how, int c) {
    ETextLine* t = e ? e->GetTextLine() : nullptr;
    if (!t) return;
    // The coordinate c is an x for cases 0 to 2 and a y for the others. Passing false makes the
    // horizontal cases act on more than the caret's line.
    switch (how) {
      case 0: t->AlignLeft(c, false); break;
      case 1: t->AlignCentre(c, false); break;
      case 2: t->AlignRight(c, false); break;
      case 3: t->AlignLinesTop(c); break;
      case 4: t->AlignLinesBottom(c); break;
      // The class name in the call picks this class's version directly, without virtual dispatch.
      default: t->ETextLine::AlignCenterY(c); break;
    }
  };
  SDoc::s_justifyTextSpaces = [](SElem* e) {
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) t->JustifyLines();
  };
  // "Italique" of the transformation panel and of the visual tool.
  SDoc::s_skewText = [](SElem* e, int x, int y, double slant) {
    if (ETextLine* t = e ? e->GetTextLine() : nullptr) t->SkewCharRange(x, y, slant, -1, -1, FALSE);
  };
}
