// ClipPoly: cuts straight segments against closed contours with integer
// vertices, and tests points against a contour (inside by the even-odd rule,
// or on its boundary). The crossings of the last segment are left in a C-heap
// array that the caller reads and then frees (ClearCrossings does both).
#pragma once

#include <cstdint>

class ClipPoly {
 public:
  struct Edge {
    int x1, y1, x2, y2;
    Edge* next;
    Edge* prev;
  };
  struct Contour {
    std::int16_t key;
    std::int16_t flags;  // bit 0 in use, bit 1 stop bit
    Edge* edges;
    Contour* next;
    double minX, minY, maxX, maxY;
  };
  // kind 0: a crossing or an end of the clipped segment; 1: an end of a
  // contour edge that lies along the segment.
  struct Crossing {
    int x, y;
    std::int16_t kind;
  };
  struct Segment {
    int X1, Y1, X2, Y2;
  };

  ClipPoly();
  explicit ClipPoly(int mode);
  virtual ~ClipPoly();
  ClipPoly(const ClipPoly&) = delete;
  ClipPoly& operator=(const ClipPoly&) = delete;

  Contour* contours = nullptr;
  Crossing* crossings = nullptr;
  int crossingCount = 0;
  int mode = 1;

  Edge* AddContour(const double* xs, const double* ys, int n, std::int16_t key, int kind);
  Contour* FindContour(std::int16_t key) const;
  void RemoveContour(std::int16_t key);
  void ClipSegment(int x1, int y1, int x2, int y2);
  void ClearCrossings();
  int IsPointInside(const Contour* contour, int x, int y);
  int IsPointInsideContour(const Contour* contour, int x, int y) { return IsPointInside(contour, x, y); }
  int IsPointOnContour(const Contour* contour, int x, int y) const;

  void ClipAgainstContours(Contour* contour, const Segment& s);
  static int IsDisjoint(const Contour* contour, const Segment& s);
  void CrossContour(const Contour* contour, const Segment& s, Crossing** array, int* count, int* capacity);
  static int SideTest(int ax, int ay, int bx, int by, const Segment& s);
};

int CompareCrossingsXY(const void* a, const void* b);
int ComparePointsXY(const void* a, const void* b);
