// Comparing closed outlines by shape, whatever their size, place, rotation
// and starting point: the turning-function distance (direction of travel
// against normalised arc length), minimised over every shift of the start
// and every rotation by an event sweep. Font identification pairs the
// outlines of a drawn letter with the contours of the same letter of each
// font and ranks the fonts by the mean distance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class EPath;

namespace fonts {

struct ListeFonte;
class CListeFontFile;

// What the package search shows while it runs (the identification dialog's
// progress bar; nothing when absent).
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  virtual void Begin(int steps) = 0;
  virtual void Step() = 0;
  virtual void End() = 0;
};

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

  // ---- glyph outlines of an installed TrueType face ----
  // The character's contours at an em of 10000 units, quadratic pieces
  // sampled at 15 points (a point kept beyond 10 units), each contour closed
  // on its start. 1 on success, -1 when the face cannot be read or the
  // outline is too large.
  double ReadTrueTypeGlyph(const std::string& facePath, int faceIndex, std::vector<CPoint>& points,
                           unsigned char character, std::vector<int>& counts);
  static constexpr int kOutlineLimit = 15000;

  // ---- signatures ----
  // The writer's characters: C first, then A, B and the other letters and
  // digits.
  static constexpr const char* kSignatureCharacters =
      "CABDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
  static constexpr const char* kWebHost = "pavrino.org";
  using GlyphReader = std::function<void(unsigned char, std::vector<CPoint>&, std::vector<int>&)>;
  // The bytes of a signature of the font named name, its glyphs read
  // through the reader.
  std::vector<std::uint8_t> MakeSignature(const CString& name, const GlyphReader& reader);
  // Writes the signature of a vector font as folder / (file name + ".OPT"),
  // through a temporary renamed when complete. False (and a message) when
  // it cannot be written.
  bool WriteSignatureFile(const CString& fontPath, const std::filesystem::path& folder);
  // The signatures of every vector font of a folder (index files, named
  // ...IND.VLM or ...EIN.VLM, left out) written into out; how many.
  static int WriteFolderSignatures(const std::filesystem::path& folder, const std::filesystem::path& out);
  // The same for an installed TrueType face, under its full name.
  bool WriteTrueTypeSignatureFile(const std::string& facePath, int faceIndex, const CString& name,
                                  const std::filesystem::path& out);
  // Reads one character of the signature record at the offset: false when
  // the record lacks it, it has another number of contours than expected
  // (-1: any), its area is too far from the shapes' (checkArea), or the
  // record is damaged.
  bool ReadSignatureCharacter(std::istream& file, int recordOffset, int expectedContours, char character,
                              std::vector<CPoint>& points, std::vector<int>& counts, std::vector<std::uint8_t>& kinds,
                              bool checkArea);
  static std::vector<std::unique_ptr<EPath>> ContoursToPaths(const std::vector<CPoint>& points,
                                                             const std::vector<int>& counts);
  static void MergePathSegments(std::vector<std::unique_ptr<EPath>>& paths);
  // Outer contours before holes as the writer stores them, all
  // counterclockwise; kinds: 1 outer, 0 hole.
  static void OrderContours(std::vector<std::unique_ptr<EPath>>& paths, std::vector<std::uint8_t>& kinds);
  // The area of the contour from first to the end of the array at a
  // perimeter of 30 inches, in square inches; -1 for a perimeter of 100
  // units or less. The same measure as the shapes' area total.
  static double ContourArea(const std::vector<CPoint>& points, int first);
  // The font's name in a signature's text line: after "Police=", up to the
  // next comma; empty without it.
  static CString FontNameOfText(const std::string& text);

  // ---- identification search ----
  // Scores the letter of every font of the package (or of the kept results,
  // when more than one) against the prepared shapes.
  bool SearchPackage(int shapeCount, char letter, std::vector<ListeFonte>& results, CListeFontFile& package,
                     SearchProgress* progress = nullptr);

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
