#include "app/file/new_page_model.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/shell/units.h"

namespace pavrino::app {

namespace {
constexpr char kInch = '"';

int Tenths(double v) {
  const double t = std::trunc(v * 10.0);
  if (t > 2147483647.0) return 2147483647;
  if (t < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(t);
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

double NewPageModel::Convert(double v, PageUnit from, PageUnit to) {
  auto mmPer = [](PageUnit u) { return u == PageUnit::kCm ? 10.0 : u == PageUnit::kInch ? 25.4 : 1.0; };
  if (from == PageUnit::kNone || to == PageUnit::kNone || from == to) return v;
  const double converted = v * mmPer(from) / mmPer(to);
  const double step = to == PageUnit::kInch ? 1000.0 : to == PageUnit::kCm ? 100.0 : 10.0;
  return std::round(converted * step) / step;
}

void NewPageModel::ChangeUnit(PageUnit u) {
  width_ = Convert(width_, unit_, u);
  height_ = Convert(height_, unit_, u);
  unit_ = u;
}

void NewPageModel::Init() {
  history_ = profile_.GetString("Preference", "DefaultPage", "");
  lines_ = SplitHistory(history_);
  if (firstRun_) {
    unit_ = PageUnit::kInch;
    lines_.push_back(std::string("11 x 8.5 ") + kInch);
    lines_.push_back(std::string("14 x 8.5 ") + kInch);
  } else {
    switch (profile_.GetInt("Preference", "Measure", 0)) {
      case kUnitCm:
        lines_.push_back("60cm x 60cm");
        unit_ = PageUnit::kCm;
        break;
      case kUnitInch:
        lines_.push_back(std::string("8.5 x 11.0 ") + kInch);
        unit_ = PageUnit::kInch;
        break;
      case kUnitMm:
        lines_.push_back("600 mm x 600mm");
        unit_ = PageUnit::kMm;
        break;
      default:
        // Point, pica or pixel: the page is asked for in millimetres, so that
        // the size typed and the unit stored always agree.
        unit_ = PageUnit::kMm;
        break;
    }
  }
  // The last accepted size, stored in tenths of the unit it was given in
  // ("PageMeasure1", else the display unit it was stored with), shown in
  // the unit checked. Nothing stored yet: a letter page in the unit shown.
  double defH = 8.5, defW = 11.0;
  if (unit_ == PageUnit::kCm) defH = 21.6, defW = 27.9;
  if (unit_ == PageUnit::kMm) defH = 216.0, defW = 279.0;
  const PageUnit stored = UnitOfMeasure(
      profile_.GetInt("Preference", "PageMeasure1", profile_.GetInt("Preference", "Measure", kUnitCm)));
  height_ = profile_.Has("Preference", "PageHauteur1")
                ? Convert(profile_.GetInt("Preference", "PageHauteur1", 0) / 10.0, stored, unit_)
                : defH;
  width_ = profile_.Has("Preference", "PageLongueur1")
               ? Convert(profile_.GetInt("Preference", "PageLongueur1", 0) / 10.0, stored, unit_)
               : defW;
}

void NewPageModel::ChooseLine(std::size_t index) {
  if (index >= lines_.size()) return;
  const std::string& text = lines_[index];
  const std::size_t x = text.find('x');
  if (text.find('c') != std::string::npos)
    unit_ = PageUnit::kCm;
  else if (text.find('m') != std::string::npos)
    unit_ = PageUnit::kMm;
  else if (text.find(kInch) != std::string::npos)
    unit_ = PageUnit::kInch;
  width_ = std::atof(text.c_str());
  height_ = x == std::string::npos ? 0.0 : std::atof(text.c_str() + x + 1);
}

std::string NewPageModel::PushHistory(const std::string& entry, const std::string& history) {
  std::string h = entry + "F" + history;
  if (h.size() > 250) {
    const std::size_t f = h.find('F', 200);
    if (f != std::string::npos) h.resize(f);
  }
  return h;
}

bool NewPageModel::Accept() {
  if (!InRange(width_) || !InRange(height_)) return false;
  const int storedH = profile_.GetInt("Preference", "PageHauteur1", 240);
  const int storedW = profile_.GetInt("Preference", "PageLongueur1", 240);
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
    for (const auto& line : lines_)
      if (StartsWithNoCase(line, entry)) known = true;
    if (!known) {
      history_ = PushHistory(entry, history_);
      profile_.WriteString("Preference", "DefaultPage", history_);
    }
  }
  return true;
}

}  // namespace pavrino::app
