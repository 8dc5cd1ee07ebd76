// Comparing closed outlines by shape, whatever their size, place, rotation
// and starting point: the turning-function distance (direction of travel
// against normalised arc length), minimised over every shift of the start
// and every rotation by an event sweep. Font identification pairs the
// outlines of a drawn letter with the contours of the same letter of each
// font and ranks the fonts by the mean distance.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class EPath;

namespace fonts {

class MatchingPolygone {
 public:
  static constexpr int kMaxLegs = 2000;
  static constexpr int kHeapCapacity = 4000;
  // Results that callers test.
  static constexpr double kNoCandidate = -100;
  static constexpr double kTooManyPoints = 9999;
  static constexpr double kTooShort = 99999;
  static constexpr double kNoPair = 999999;

  struct Leg {
    double theta = 0;   // direction of travel, unwrapped
    double length = 0;  // document units
    double s = 0;       // start as a fraction of the total length
  };
  struct turnrep {
    int n = 0;
    double totalLength = 0;
    std::vector<Leg> legs;  // kMaxLegs, sized once
  };
  struct Event {
    double t = 0;
    int fi = 0, gi = 0;
  };

  MatchingPolygone();
  virtual ~MatchingPolygone();
  MatchingPolygone(const MatchingPolygone&) = delete;
  MatchingPolygone& operator=(const MatchingPolygone&) = delete;

  double NormalisePaths();
  void PrepareShapes();
  double CompareContour(int shape, const std::vector<CPoint>& points, int first, int count, bool reuseQuery);
  double ScoreContours(const std::vector<CPoint>& points, const std::vector<int>& counts, int contours);
  double ScoreContoursByKind(const std::vector<CPoint>& points, const std::vector<int>& counts, int contours,
                             const std::vector<std::uint8_t>& kinds);
  double ScorePolygon(int contours, const std::vector<CPoint>& points, const std::vector<int>& counts);
  int CountTurnReversals() const;

  // ---- glyph outlines of a vector font, as plain polygons ----
  // The character's contours: points one after the other, a point count per
  // contour. A font that cannot be read, or a glyph of no words or of 2000
  // and more, gives the 1000 x 1000 square; a character the font lacks
  // gives nothing.
  void ReadVlmGlyph(std::vector<CPoint>& points, std::vector<int>& counts, const CString& fontPath,
                    unsigned char character);
  static CString GetIndexFileName(const CString& fontPath);
  int MapCharCode(int code) const;
  int GetGlyphOffset(int code) const;
  static constexpr int kIndexEntries = 250;

  // The shapes; the caller fills them and owns nothing of them after.
  std::vector<EPath*> m_shapes;
  CString m_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
  int m_areaTotal = -1;
  int m_scoredCount = 0;
  double m_areaTolerance = 0;
  std::uint8_t m_allClosed = 1;
  std::vector<turnrep> m_shapeReps;
  std::vector<std::uint8_t> m_used;
  std::vector<std::uint8_t> m_outer;

  // The pieces, for tests.
  static double Turn(double a, double ref);
  // False when the run has more legs than a representation holds.
  static bool PolygonToTurnRep(const std::vector<CPoint>& points, int first, int count, turnrep& rep);
  double DistanceBetween(const turnrep& f, const turnrep& g);

 private:
  double LegStart(const turnrep& r, int i) const;
  double LegAngle(const turnrep& r, int i) const;
  void InitValues(double& ht0, double& slope, double& alpha);
  void InitEvents();
  void AddEvent(int i, int j);
  Event NextEvent();
  double MinimiseOverShifts(double hc0, double slope, double alpha);
  double Score(const std::vector<CPoint>& points, const std::vector<int>& counts, int contours,
               const std::vector<std::uint8_t>* kinds);

  bool OpenVlmFont(const CString& path);
  void DecodeGlyph(int n, std::vector<CPoint>& points, std::vector<int>& counts);
  void Flatten(const CPoint* ctrl, int k, CPoint& lastKept, std::vector<CPoint>& points, int& count);

  std::vector<std::int32_t> m_index = std::vector<std::int32_t>(kIndexEntries);
  int m_first = 0, m_last = 0, m_count = 0;
  std::vector<std::uint8_t> m_fontBytes;
  std::vector<std::int16_t> m_words = std::vector<std::int16_t>(2000);
  std::vector<Event> m_heap;  // 1-based, kHeapCapacity + 1
  int m_heapSize = 0;
  turnrep m_query;
  const turnrep* m_f = nullptr;
  const turnrep* m_g = nullptr;
  static constexpr double kTwoPi = 6.283185307179586;
};

}  // namespace fonts
