// Font identification on the drawing: the selected outlines of one letter
// become the matcher's shapes, are scored against the letter of every font
// of a signature package, and the best fonts are listed with their likeness
// in percent. A candidate's own letter can then be added in place of the
// drawn one, at its height.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"
#include "platform/cstring.h"
#include "platform/types.h"

class SDoc;
class EPath;

namespace fonts {

inline constexpr int kMaxLetterPaths = 50;
// The refusals of a selection too rich for a letter: more paths than
// kMaxLetterPaths ("%d" the most), more points than a letter holds.
inline constexpr UINT kStrTooManyLetterPaths = 93315, kStrTooManyLetterPoints = 93316;
inline constexpr int kMaxLetterSegments = 1999;
inline constexpr int kMaxCandidates = 25;
inline constexpr double kListedScore = 2.0;

// What the identification window lends the search.
class IdentificationHost {
 public:
  virtual ~IdentificationHost() = default;
  // The letter to look for (its first character).
  virtual CString Letter() const = 0;
  virtual std::filesystem::path PackagePath() const = 0;
  virtual void ClearList() = 0;
  // One line of the list and the font name it stands for.
  virtual void AddLine(const CString& line, const CString& name) = 0;
  // Selects the first line and shows that candidate.
  virtual void SelectFirstLine() = 0;
  virtual SearchProgress* Progress() = 0;
  // The candidates kept from one search to the next.
  virtual std::vector<ListeFonte>& Candidates() = 0;
};

// The selected paths (and ellipses or circles, as polygons) as shapes
// scaled so that the largest side is 10000 units; false when there is none,
// or (after a message) when there are too many paths or points.
// A path of several contours gives one shape per contour. Without messages
// (a preview being painted) the refusals are silent.
bool CollectLetterShapes(SDoc& doc, std::vector<std::unique_ptr<EPath>>& shapes, bool showMessages = true);

// The package of the font folder ("Data.fff"); when the folder has none, the
// package made with the program is copied there first.
std::filesystem::path FontFolderPackage(const std::filesystem::path& fontFolder);

// Scores the selection against the package for the host's letter and lists
// the candidates under 2.0 (likeness 100 - score).
void IdentifyFontFromSelection(SDoc& doc, IdentificationHost& host);

// "%.2f %%  %s" of the likeness and the name.
CString CandidateLine(double score, const CString& name);

// Adds one path per contour (a move, then lines; runs along circles fitted
// as arcs within the tolerance) as one undo step; the number added.
int AddOutlineContours(SDoc& doc, const std::vector<CPoint>& points, const std::vector<int>& counts,
                       int arcTolerance);

// The candidate's letter in place of the selection: its lower left corner on
// the selection's and its height the selection's. False when the record
// lacks the letter or nothing is selected.
bool AddPerfectMatch(SDoc& doc, CListeFontFile& package, int recordOffset, char letter);

}  // namespace fonts
