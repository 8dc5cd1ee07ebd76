/*
 * Holds a page's width, height and unit with a list of sizes to pick from, kept in the
 * "Preference" section of a profile. Init fills them and comes before the other calls; ChooseLine
 * then takes a size from the list, ChangeUnit converts the lengths, and Accept stores the result.
 * sizes_, listed_ and lines_ run in parallel, so one index means the same size in all three. Sizes
 * keep the unit they were read in and the lines are made from them anew, so rounding for display
 * does not build up in the list.
 */
#include "app/file/new_page_model.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/shell/units.h"

namespace pavrino::app {

namespace {
constexpr char kInch = '"';

// Cuts instead of rounding: 8.56 gives 85. The limits are tested before the cast, since casting a
// double that does not fit an int is undefined.
int Tenths(double v) {
  const double t = std::trunc(v * 10.0);
  if (t > 2147483647.0) return 2147483647;
  if (t < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(t);
}

// The number at `at` (blanks before it skipped), the point or a comma as
// its decimal mark; `at` moves past it. Nothing when none is there.
std::optional<double> NumberAt(const std::string& text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  // The number is gathered apart from the text so that "12,5" can be parsed as "12.5". A second
  // mark ends it: "1.2.3" reads as 1.2. On failure `at` has passed only the blanks.
  std::string digits;
  std::size_t end = at;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) digits += text[end++];
  bool mark = false;
  while (end < text.size()) {
    const char c = text[end];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if ((c == '.' || c == ',') && !mark) {
      digits += '.';
      mark = true;
    } else {
      break;
    }
    ++end;
  }
  // from_chars takes a leading minus but refuses a plus.
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(v))
    return std::nullopt;
  at = end;
  return v;
}

// The places a length shows in the unit: 0.1 mm, 0.01 cm, 0.001 inch.
int Places(PageUnit u) {
  switch (u) {
    case PageUnit::kMm: return 1;
    case PageUnit::kCm: return 2;
    default: return 3;
  }
}

std::string LengthText(double v, PageUnit u) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", Places(u), v);
  std::string s = buf;
  // Zeros go only as far as the point, so 600.0 gives "600" and 8.500 gives "8.5".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative can round to nothing: -0.04 mm prints as "-0.0" and would be left as "-0".
  if (s == "-0") s = "0";
  return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

NewPageModel::NewPageModel(ProfileStore& profile, bool firstRun)
    : profile_(profile), firstRun_(firstRun) {}

// Entries are parted by the letter F, which PushHistory puts after each new one. Pieces under two
// characters are dropped, among them the empty one after a closing F.
std::vector<std::string> NewPageModel::SplitHistory(const std::string& history) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t f = history.find('F', start);
    const std::string piece = history.substr(start, f == std::string::npos ? std::string::npos : f - start);
    if (piece.size() >= 2) out.push_back(piece);
    if (f == std::string::npos) break;
    start = f + 1;
  }
  return out;
}

std::string NewPageModel::UnitSuffix(PageUnit u) {
  switch (u) {
    case PageUnit::kCm: return "cm";
    case PageUnit::kInch: return std::string(1, kInch);
    default: return "mm";
  }
}

// No unit gives -1, which is no measure to store; Accept tests for kNone before it writes.
int NewPageModel::MeasureOf(PageUnit u) {
  switch (u) {
    case PageUnit::kCm: return kUnitCm;
    case PageUnit::kInch: return kUnitInch;
    case PageUnit::kMm: return kUnitMm;
    default: return -1;
  }
}

PageUnit NewPageModel::UnitOfMeasure(int measure) {
  switch (measure) {
    case kUnitCm: return PageUnit::kCm;
    case kUnitInch: return PageUnit::kInch;
    case kUnitMm: return PageUnit::kMm;
    default: return PageUnit::kNone;
  }
}

// Goes through millimetres and rounds to the places LengthText shows: 8.5 inches give 215.9 mm or
// 21.59 cm. With the same unit on both sides, or none on either, the value comes back untouched
// and unrounded.
double NewPageModel::Convert(double v, PageUnit from, PageUnit to) {
  auto mmPer = [](PageUnit u) { return u == PageUnit::kCm ? 10.0 : u == PageUnit::kInch ? 25.4 : 1.0; };
  if (from == PageUnit::kNone || to == PageUnit::kNone || from == to) return v;
  const double converted = v * mmPer(from) / mmPer(to);
  const double step = to == PageUnit::kInch ? 1000.0 : to == PageUnit::kCm ? 100.0 : 10.0;
  return std::round(converted * step) / step;
}

// The lengths are converted first, while unit_ still names the unit they are in; SetUnit then
// replaces it.
void NewPageModel::ChangeUnit(PageUnit u) {
  width_ = Convert(width_, unit_, u);
  height_ = Convert(height_, unit_, u);
  SetUnit(u);
}

// Changes the unit and the listed lines but leaves width_ and height_ as numbers; a caller that
// needs them converted does it itself.
void NewPageModel::SetUnit(PageUnit u) {
  unit_ = u;
  WriteLines();
}

std::optional<NewPageModel::Size> NewPageModel::ParseSize(const std::string& text) {
  Size s;
  std::size_t at = 0;
  const auto width = NumberAt(text, at);
  if (!width) return std::nullopt;
  s.width = *width;
  // The search starts after the first number, so the unit in "60cm x 60cm" is stepped over.
  // Without an x or a number behind it, the width alone is set and the size still counts as read.
  const std::size_t x = text.find_first_of("xX", at);
  if (x != std::string::npos) {
    std::size_t h = x + 1;
    if (const auto height = NumberAt(text, h)) s.height = *height;
  }
  // The unit from its letters, as the list always read them.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The c is looked for before the m because "cm" holds both.
  if (lower.find('c') != std::string::npos)
    s.unit = PageUnit::kCm;
  else if (lower.find('m') != std::string::npos)
    s.unit = PageUnit::kMm;
  else if (lower.find(kInch) != std::string::npos)
    s.unit = PageUnit::kInch;
  return s;
}

std::string NewPageModel::SizeText(double width, double height, PageUnit u) {
  std::string text = LengthText(width, u) + " x " + LengthText(height, u);
  if (u != PageUnit::kNone) text += " " + UnitSuffix(u);
  return text;
}

void NewPageModel::WriteLines() {
  lines_.clear();
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    const auto& size = sizes_[i];
    if (!size) {
      lines_.push_back(listed_[i]);  // no size in it: shown as it was kept
      continue;
    }
    // An entry of 8.5 x 11 inches is listed as "215.9 x 279.4 mm" while millimetres are chosen;
    // with no unit chosen it keeps its own.
    const PageUnit shown = unit_ == PageUnit::kNone ? size->unit : unit_;
    lines_.push_back(
        SizeText(Convert(size->width, size->unit, shown), Convert(size->height, size->unit, shown), shown));
  }
}

void NewPageModel::Init() {
  history_ = profile_.GetString("Preference", "DefaultPage", "");
  entries_ = SplitHistory(history_);
  // A first run takes inches without asking the stored measure. Here and below the presets go
  // behind the history, so when both hold a size the history's entry is the one kept.
  if (firstRun_) {
    unit_ = PageUnit::kInch;
    entries_.push_back(std::string("11 x 8.5 ") + kInch);
    entries_.push_back(std::string("14 x 8.5 ") + kInch);
  } else {
    switch (profile_.GetInt("Preference", "Measure", 0)) {
      case kUnitCm:
        entries_.push_back("60cm x 60cm");
        unit_ = PageUnit::kCm;
        break;
      case kUnitInch:
        entries_.push_back(std::string("8.5 x 11.0 ") + kInch);
        unit_ = PageUnit::kInch;
        break;
      case kUnitMm:
        entries_.push_back("600 mm x 600mm");
        unit_ = PageUnit::kMm;
        break;
      default:
        // Point, pica or pixel: the page is asked for in millimetres, so that
        // the size typed and the unit stored always agree.
        unit_ = PageUnit::kMm;
        break;
    }
  }
  // Each size once: an entry of the same lengths as one above it (the
  // preset kept again in the history, "8.5 x 11.0\"" and "8.5 x 11.0 \"")
  // is not listed again. Lengths compared in hundredths of a millimetre.
  sizes_.clear();
  listed_.clear();
  std::vector<std::pair<long long, long long>> seen;
  for (const auto& entry : entries_) {
    const auto size = ParseSize(entry);
    if (size) {
      // Both lengths are brought to millimetres, so "60cm x 60cm" and "600 mm x 600mm" share the
      // key 60000, 60000 and count as one size. An entry without a unit is never dropped as a
      // repeat.
      const auto key = std::make_pair(std::llround(Convert(size->width, size->unit, PageUnit::kMm) * 100.0),
                                      std::llround(Convert(size->height, size->unit, PageUnit::kMm) * 100.0));
      bool twice = false;
      for (const auto& k : seen) twice = twice || (k == key && size->unit != PageUnit::kNone);
      if (twice) continue;
      seen.push_back(key);
    }
    sizes_.push_back(size);
    listed_.push_back(entry);
  }
  WriteLines();
  // The last accepted size, stored in tenths of the unit it was given in
  // ("PageMeasure1", else the display unit it was stored with), shown in
  // the unit checked. Nothing stored yet: a letter page in the unit shown.
  double defH = 8.5, defW = 11.0;
  if (unit_ == PageUnit::kCm) defH = 21.6, defW = 27.9;
  if (unit_ == PageUnit::kMm) defH = 216.0, defW = 279.0;
  const PageUnit stored = UnitOfMeasure(
      profile_.GetInt("Preference", "PageMeasure1", profile_.GetInt("Preference", "Measure", kUnitCm)));
  // A stored 85 in inches is 8.5, shown as 215.9 when millimetres are chosen. Height and width
  // fall back separately when their own key is missing.
  height_ = profile_.Has("Preference", "PageHauteur1")
                ? Convert(profile_.GetInt("Preference", "PageHauteur1", 0) / 10.0, stored, unit_)
                : defH;
  width_ = profile_.Has("Preference", "PageLongueur1")
               ? Convert(profile_.GetInt("Preference", "PageLongueur1", 0) / 10.0, stored, unit_)
               : defW;
}

void NewPageModel::ChooseLine(std::size_t index) {
  // An index past the end, or a line without a readable size, changes nothing.
  if (index >= sizes_.size() || !sizes_[index]) return;
  const Size& size = *sizes_[index];
  // The unit is set first, so the conversions below find both units equal and take the numbers as
  // written. A size without a unit keeps the one chosen. WriteLines does not touch sizes_, so the
  // reference stays good.
  if (size.unit != PageUnit::kNone) SetUnit(size.unit);
  width_ = Convert(size.width, size.unit, unit_);
  height_ = Convert(size.height, size.unit, unit_);
}

// The newest entry goes in front, so the cut takes the oldest. Past 250 characters the text ends
// before the first F at or after position 200: with one at 205, 205 characters stay and the last
// entry is whole. With no F there, nothing is cut.
std::string NewPageModel::PushHistory(const std::string& entry, const std::string& history) {
  std::string h = entry + "F" + history;
  if (h.size() > 250) {
    const std::size_t f = h.find('F', 200);
    if (f != std::string::npos) h.resize(f);
  }
  return h;
}

bool NewPageModel::Accept() {
  // A length out of range stops here, before anything is written to the profile.
  if (!InRange(width_) || !InRange(height_)) return false;
  const int storedH = profile_.GetInt("Preference", "PageHauteur1", 240);
  const int storedW = profile_.GetInt("Preference", "PageLongueur1", 240);
  // Read before "Measure" is written below, since that key stands in for a missing "PageMeasure1";
  // afterwards the new unit would be compared with itself.
  const int storedUnit =
      profile_.GetInt("Preference", "PageMeasure1", profile_.GetInt("Preference", "Measure", kUnitCm));
  if (unit_ != PageUnit::kNone) profile_.WriteInt("Preference", "Measure", MeasureOf(unit_));
  const std::string suffix = UnitSuffix(unit_);
  // The same numbers in another unit are another size.
  const bool otherUnit = unit_ != PageUnit::kNone && MeasureOf(unit_) != storedUnit;
  if (Tenths(height_) != storedH || Tenths(width_) != storedW || otherUnit) {
    profile_.WriteInt("Preference", "PageHauteur1", Tenths(height_));
    profile_.WriteInt("Preference", "PageLongueur1", Tenths(width_));
    if (unit_ != PageUnit::kNone) profile_.WriteInt("Preference", "PageMeasure1", MeasureOf(unit_));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f x %.1f", width_, height_);
    const std::string entry = buf + suffix;
    bool known = false;
    // This compares text, not lengths: the preset written with a blank before its inch mark does
    // not match 8.5 x 11.0 made here without one. Such a size enters the history again, and Init
    // lists it once.
    for (const auto& kept : entries_)
      if (StartsWithNoCase(kept, entry)) known = true;
    if (!known) {
      history_ = PushHistory(entry, history_);
      profile_.WriteString("Preference", "DefaultPage", history_);
    }
  }
  return true;
}

}  // namespace pavrino::app
