// The page-size question of File New: a list of recent sizes and presets, a
// width and a height, and the unit (cm, mm or inch). Accepting stores the
// unit as the display unit, the size and a history of custom sizes.
#pragma once

#include <string>
#include <vector>

#include "app/shell/profile_port.h"

namespace pavrino::app {

enum class PageUnit { kNone, kCm, kMm, kInch };

class NewPageModel {
 public:
  NewPageModel(ProfileStore& profile, bool firstRun);

  // Fills the list, checks a unit and puts the last size into the fields.
  void Init();

  const std::vector<std::string>& Lines() const { return lines_; }  // Windows-1252
  PageUnit Unit() const { return unit_; }
  void SetUnit(PageUnit u) { unit_ = u; }
  // Another unit checked: the width and height become the same lengths in
  // it (rounded to what the unit shows: 0.001 inch, 0.01 cm, 0.1 mm).
  void ChangeUnit(PageUnit u);
  // A length in one unit in another (the same length when either is none).
  static double Convert(double v, PageUnit from, PageUnit to);
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetWidth(double w) { width_ = w; }
  void SetHeight(double h) { height_ = h; }

  // Selecting a line of the list: unit from its letters, width before the x,
  // height after it.
  void ChooseLine(std::size_t index);

  // Checks the fields (0 to 10,000,000) and stores; false leaves everything as it was.
  bool Accept();

  static bool InRange(double v) { return v >= 0.0 && v <= 10000000.0; }
  // The history with a new entry in front, cut to fit.
  static std::string PushHistory(const std::string& entry, const std::string& history);
  // Splits the history at every 'F', keeping pieces of two or more characters.
  static std::vector<std::string> SplitHistory(const std::string& history);
  static std::string UnitSuffix(PageUnit u);
  static int MeasureOf(PageUnit u);
  static PageUnit UnitOfMeasure(int measure);

 private:
  ProfileStore& profile_;
  bool firstRun_;
  std::string history_;
  std::vector<std::string> lines_;
  PageUnit unit_ = PageUnit::kNone;
  double width_ = 0, height_ = 0;
};

}  // namespace pavrino::app
