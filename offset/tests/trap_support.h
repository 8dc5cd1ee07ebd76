// Shared pieces of the shadow and trapping tests: a view without a window,
// a progress window that can cancel, areas of path lists and the Clipper
// library's booleans as the reference.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "document/doc.h"
#include "offset/tests/peer_support.h"
#include "path/path.h"
#include "path/path_booleans.h"

namespace trapping_test {

class NullView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 10, -y / 10); }
  CRect DocToDevRect(int l, int b, int r, int t) const override { return CRect(l / 10, -t / 10, r / 10, -b / 10); }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double v) const override { return v / 10000; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 10, -y * 10); }
  CRect DevToDocRect(const CRect& d) const override { return d; }
  CRect GetVisibleArea() const override { return CRect(0, 0, 1000, 1000); }
};

// Cancels at the given step (0: never).
class ScriptedProgress : public OperationProgress {
 public:
  explicit ScriptedProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  bool Open(unsigned, int, int) override { return true; }
  void SetPos(int) override {}
  void Step() override { ++steps; }
  bool PollCancel() override { return cancelAt_ > 0 && steps >= cancelAt_; }
  void Close() override {}
  int steps = 0;

 private:
  int cancelAt_;
};

inline ClipperLib::Paths Clip(const ClipperLib::Paths& a, const ClipperLib::Paths& b, ClipperLib::ClipType op,
                              ClipperLib::PolyFillType fill = ClipperLib::pftNonZero) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(op, out, fill, fill);
  return out;
}

inline ClipperLib::Paths Shifted(const ClipperLib::Paths& a, int dx, int dy) {
  ClipperLib::Paths out = a;
  for (auto& p : out)
    for (auto& q : p) {
      q.X += dx;
      q.Y += dy;
    }
  return out;
}

// The region of a list of paths, each taken alone with the non-zero rule and
// all united.
inline ClipperLib::Paths RegionOf(const EPathList& list) {
  ClipperLib::Paths all;
  for (EPath* p : list) {
    ClipperLib::Paths one = peer::ToClipper(*p);
    for (auto& c : one)
      if (!ClipperLib::Orientation(c)) ClipperLib::ReversePath(c);
    all.insert(all.end(), one.begin(), one.end());
  }
  ClipperLib::Paths out;
  ClipperLib::SimplifyPolygons(all, out, ClipperLib::pftNonZero);
  return out;
}

inline double SumOfAreas(const EPathList& list) {
  double s = 0;
  for (EPath* p : list) s += std::abs(peer::Area(peer::ToClipper(*p)));
  return s;
}

inline void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

}  // namespace trapping_test
