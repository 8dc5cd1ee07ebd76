// The records of the text element: one CCaractere per character (its own
// transform, font, colours and outline paths), the spacing handles of the
// spacing tool and the selection entries of the text tool.
#pragma once

#include <memory>
#include <vector>

#include "geometry/matrice.h"
#include "platform/cstring.h"
#include "platform/gfx/ttfont.h"
#include "platform/types.h"

class EPath;

// An owned array of paths that copies deeply.
class PathArray {
 public:
  PathArray() = default;
  PathArray(const PathArray& other);
  PathArray& operator=(const PathArray& other);
  PathArray(PathArray&&) noexcept = default;
  PathArray& operator=(PathArray&&) noexcept = default;
  ~PathArray();

  int GetSize() const { return static_cast<int>(m_paths.size()); }
  bool IsEmpty() const { return m_paths.empty(); }
  EPath& operator[](int i) const;  // throws CInvalidArgException outside the array
  EPath* At(int i) const { return m_paths[static_cast<std::size_t>(i)].get(); }
  // Appends a copy of the path.
  void Add(const EPath& path);
  // Takes ownership.
  void AddOwned(EPath* path);
  void RemoveAt(int i);
  void RemoveAll();

 private:
  std::vector<std::unique_ptr<EPath>> m_paths;
};

// Pen style that no outline may keep through a copy construction.
constexpr int kPenStyleLimit = 7;

class CCaractere {
 public:
  CCaractere();
  // A record made from another: a pen style of 7 or more becomes 0.
  CCaractere(const CCaractere& other);
  // Assignment copies the pen style unchanged.
  CCaractere& operator=(const CCaractere& other);
  CCaractere(CCaractere&& other) noexcept;
  CCaractere& operator=(CCaractere&& other) noexcept;
  virtual ~CCaractere();

  void SetOrigin(int x, int y);
  // Rotates the transform by angle radians about the document point (x, y).
  void Rotate(double angle, int x, int y);
  BOOL IsPlainScale() const;
  CRect GetBox(bool withPen) const;

  int code = 65;
  int reserved = 0;
  int flagWord = 0;
  CRect box;  // document units, normalised: top is the lower edge (y up)
  int storedWord = 0;
  int scriptState = 0;  // 0 normal, 1 superscript, 2 subscript
  int trueType = 0;
  int abcA = 0, abcB = 0, abcC = 0;
  double originX = 0.0, originY = 0.0;  // origin copy
  double storedD1 = 0.0, storedD2 = 0.0;
  double sizeFactor = 1.0;
  double heightScale = 1.0;
  double reservedScale = 1.0;
  double xScale = 1.0, yScale = 1.0;
  double rangeValue = 0.0;  // slant in degrees carried by stored texts
  COLORREF penColor = 0;
  int penStyle = 0;
  int brushStyle = 0;
  int penWidth = 1;
  COLORREF fillColor = 0;
  int brushHatch = 0;
  double circleValue = 0.0;
  double contourDist1 = 0.0, contourDist2 = 0.0;
  double letterSpacing = 1.0;
  double reservedScale1 = 1.0, reservedScale2 = 1.0;
  double anchorX = 0.0, anchorY = 0.0;
  double secondX = 0.0, secondY = 0.0;
  double arcAngle = 0.0;
  int storedInts[4] = {0, 0, 0, 0};
  LOGFONTA lf{};
  int storedIntA = 1;
  double storedDouble = 0.0;
  int storedIntB = 0;
  PathArray previewPaths;  // glyph outline in glyph space, one path per contour
  PathArray outlinePaths;  // further outlines kept with the character
  Matrice transform;       // glyph space to document units
  GLYPHMETRICS gm{};
  int measured = 0;  // the metric word
  int outlineDescent = 0, outlineAscent = 0, clearedWord = 0, textAscent = 0, textDescent = 0;
  CString fontName;
  // A font the drawing named but this computer lacks: the character shows
  // in `fontName` (and `lf`), its replacement, and is stored under its own
  // font for as long as it keeps that replacement.
  CString replacedFontName;
  LOGFONTA replacedLf{};
  CString replacementName;

 private:
  void CopyFields(const CCaractere& other);
  void MoveFields(CCaractere&& other) noexcept;
};

// A handle of the letter-spacing tool.
class CSpacing {
 public:
  CSpacing() = default;
  CSpacing(const CSpacing& other) = default;
  CSpacing& operator=(const CSpacing& other) = default;
  virtual ~CSpacing() = default;
  void CopyFrom(const CSpacing& other) { *this = other; }

  double anchorX = 0.0, anchorY = 0.0;
  double handleX = 0.0, handleY = 0.0;
  int selected = 0;
  int drawable = 0;
  int lineStart = 0;
  int line = 0;
};

// One character as the text tool's selection sees it.
class CTexteSelection {
 public:
  CTexteSelection() = default;
  CTexteSelection(const CTexteSelection& other) = default;
  CTexteSelection& operator=(const CTexteSelection& other) = default;
  virtual ~CTexteSelection() = default;
  void CopyFrom(const CTexteSelection& other) { *this = other; }

  int left = 0, top = 0, right = 0, bottom = 0;
  int line = 0;
  int code = 0;
  int cleared = 0;
  int originX = 0, originY = 0;
  int lineHeight = 0;
};
