// hp2xx, the HP-GL reader of the Debian machines the tests run on, as a
// judge of the plots the program writes and reads.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace pavrino::app::testing {

inline bool HaveHp2xx() { return std::system("command -v hp2xx >/dev/null 2>&1") == 0; }

// hp2xx's drawing of a plot as the box of its strokes in plotter units
// (hp2xx draws 1016 of them an inch); false when hp2xx is missing or did
// not take the file.
inline bool Hp2xxBox(const std::filesystem::path& plot, double box[4]) {
  if (!HaveHp2xx()) return false;
  const std::filesystem::path svg = std::filesystem::path(plot).replace_extension(".svg");
  std::filesystem::remove(svg);
  // hp2xx keeps file names in short fixed buffers: it runs in the plot's folder.
  if (std::system(("cd '" + plot.parent_path().string() + "' && hp2xx -q -t -m svg -f '" + svg.filename().string() +
                   "' '" + plot.filename().string() + "' >/dev/null 2>&1")
                      .c_str()) != 0)
    return false;
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex point(R"([ML]\s*(-?[0-9]+\.?[0-9]*),\s*(-?[0-9]+\.?[0-9]*))");
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), point); it != std::sregex_iterator(); ++it) {
    // 72 points an inch in the drawing.
    const double x = std::stod((*it)[1]) / 72.0 * 1016.0, y = std::stod((*it)[2]) / 72.0 * 1016.0;
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  return box[0] <= box[2];
}

}  // namespace pavrino::app::testing
