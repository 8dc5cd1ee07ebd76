// The page-size question of File New: a list of recent sizes and presets, a
// width and a height, and the unit (cm, mm or inch). Accepting stores the
// unit as the display unit, the size and a history of custom sizes.
#pragma once

#include <optional>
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

  // The sizes of the list, each written "width x height unit" in the unit
  // checked ("200 x 100 mm", "14 x 8.5 \""), with the point (the window
  // shows the language's mark); a size the same as one above it is listed
  // once. Windows-1252.
  const std::vector<std::string>& Lines() const { return lines_; }
  PageUnit Unit() const { return unit_; }
  void SetUnit(PageUnit u);
  // Another unit checked: the width and height become the same lengths in
  // it (rounded to what the unit shows: 0.001 inch, 0.01 cm, 0.1 mm), and
  // the list is written in it.
  void ChangeUnit(PageUnit u);
  // A length in one unit in another (the same length when either is none).
  static double Convert(double v, PageUnit from, PageUnit to);
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetWidth(double w) { width_ = w; }
  void SetHeight(double h) { height_ = h; }

  // Selecting a line of the list: the size as it was kept, the unit it was
  // kept in checked (the list is then written in it); a size kept without a
  // unit is taken in the unit checked.
  void ChooseLine(std::size_t index);

  // A size as the profile keeps it, in any form it was ever written
  // ("200.0 x 100.0mm", "60cm x 60cm", "600 mm x 600mm", "14 x 8.5 \"",
  // "100.0 X 200.0MM", a decimal comma): the width before the x, the height
  // after it, the unit from its letters (none when it has none). Nothing
  // when the width is no number.
  struct Size {
    double width = 0, height = 0;
    PageUnit unit = PageUnit::kNone;
  };
  static std::optional<Size> ParseSize(const std::string& text);
  // A size as the list writes it: "200 x 100 mm", "60 x 60 cm", "14 x 8.5 \"",
  // each number to what the unit shows, without trailing zeros.
  static std::string SizeText(double width, double height, PageUnit u);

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
  void WriteLines();
  std::string history_;
  std::vector<std::string> entries_;  // as kept: the history's, then the presets
  std::vector<std::string> listed_;          // the entries the list shows
  std::vector<std::optional<Size>> sizes_;  // theirs, one for each line
  std::vector<std::string> lines_;
  PageUnit unit_ = PageUnit::kNone;
  double width_ = 0, height_ = 0;
};

}  // namespace pavrino::app
