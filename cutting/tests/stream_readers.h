// Readers of the cutter command languages, as a cutter of each family reads
// the bytes it is sent: the strokes the knife cuts (pen down), in
// millimetres on the cutter's axes. HP-GL goes through hp2xx, the others
// through the small interpreters below, each written from its language's
// own rules (absolute and relative modes, units, coordinate lists), so that
// a stream that declares one mode and sends the other reads as a tangle.
#pragma once

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cutting::test {

struct MmPoint {
  double x = 0, y = 0;
};
using MmStroke = std::vector<MmPoint>;

struct StreamReading {
  std::vector<MmStroke> strokes;    // pen-down polylines, in order
  std::vector<std::string> faults;  // what the language cannot read
  double quantumMm = 0;             // the smallest step the stream can express
};

namespace stream_detail {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pen state shared by the interpreters: a stroke grows while the pen is
// down and each pen-up ends it.
struct Pen {
  StreamReading* out;
  double unit;  // millimetres per stream unit
  double x = 0, y = 0;
  bool down = false;
  void Up() { down = false; }
  void MoveTo(double nx, double ny) {
    down = false;
    x = nx;
    y = ny;
  }
  void DrawTo(double nx, double ny) {
    if (!down) {
      out->strokes.push_back({{x * unit, y * unit}});
      down = true;
    }
    x = nx;
    y = ny;
    out->strokes.back().push_back({x * unit, y * unit});
  }
};

inline void DropDots(StreamReading& r) {
  std::vector<MmStroke> kept;
  for (auto& s : r.strokes)
    if (s.size() >= 2) kept.push_back(std::move(s));
  r.strokes = std::move(kept);
}

// A signed decimal number at text[i]; false when there is none.
inline bool Number(const std::string& t, size_t& i, double* v) {
  size_t j = i;
  if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
  const size_t digits = j;
  while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.')) ++j;
  if (j == digits) return false;
  *v = std::strtod(t.substr(i, j - i).c_str(), nullptr);
  i = j;
  return true;
}

// A list of numbers separated by commas (and blanks around them).
inline std::vector<double> NumberList(const std::string& t, size_t& i) {
  std::vector<double> v;
  while (true) {
    size_t j = i;
    while (j < t.size() && t[j] == ' ') ++j;
    double n = 0;
    if (!Number(t, j, &n)) break;
    v.push_back(n);
    i = j;
    size_t k = i;
    while (k < t.size() && t[k] == ' ') ++k;
    if (k < t.size() && t[k] == ',') {
      i = k + 1;
      continue;
    }
    break;
  }
  return v;
}

}  // namespace stream_detail

// HP-GL, read by hp2xx at the true size, in absolute millimetres (the
// window from the origin): its drawing of `file`, the pen-up and pen-down
// moves it makes of the commands. hp2xx's own units are the language's
// plotter units, 40 to the millimetre.
inline StreamReading ReadHpglWithHp2xx(const std::filesystem::path& file) {
  using namespace stream_detail;
  StreamReading r;
  r.quantumMm = 0.025;
  const std::filesystem::path eps = file.string() + ".eps", log = file.string() + ".hp2xx.log";
  // hp2xx keeps file names in short buffers: it runs in the file's folder.
  const std::string name = file.filename().string();
  const std::string command = "cd '" + file.parent_path().string() + "' && hp2xx -t -x 0 -y 0 -X 3000 -Y 3000 -m eps -f '" +
                              name + ".eps' '" + name + "' > '" + name + ".hp2xx.log' 2>&1";
  std::filesystem::remove(eps);
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(eps)) {
    r.faults.push_back("hp2xx could not read it: " + stream_detail::ReadFile(log));
    return r;
  }
  // The page: "x y M" starts a line, "x y D" draws to a point, in mm.
  std::istringstream in(stream_detail::ReadFile(eps));
  std::string word;
  std::vector<std::string> last;
  bool page = false;
  MmStroke current;
  auto flush = [&] {
    if (current.size() >= 2) r.strokes.push_back(current);
    current.clear();
  };
  while (in >> word) {
    if (word == "bop") page = true;
    if (!page) continue;
    if ((word == "M" || word == "D") && last.size() >= 2) {
      const MmPoint p{std::strtod(last[last.size() - 2].c_str(), nullptr),
                      std::strtod(last[last.size() - 1].c_str(), nullptr)};
      if (word == "M") flush();
      current.push_back(p);
    } else if (word == "S" || word == "Z") {
      flush();
    }
    last.push_back(word);
  }
  flush();
  return r;
}

// DM/PL: ";:" opens it; "A" absolute and "R" relative coordinates; "H" home;
// "EC1", "EC5", "ECM", "ECN" units of 0.001 inch, 0.005 inch, 0.1 mm and
// 0.025 mm; "U" and "D" take lists of coordinate pairs, pen up and down;
// "L", "V", "BP", "F" and "@" set line type, speed, pressure, feed and end.
inline StreamReading ReadDmpl(const std::string& t) {
  using namespace stream_detail;
  StreamReading r;
  Pen pen{&r, 0.025};
  bool relative = false, opened = false;
  size_t i = 0;
  auto fault = [&](const std::string& what) { r.faults.push_back(what + " at byte " + std::to_string(i)); };
  while (i < t.size() && r.faults.size() < 5) {
    const char c = t[i];
    if (c == ' ' || c == '\r' || c == '\n' || c == ',') {
      ++i;
    } else if (c == ';' && i + 1 < t.size() && t[i + 1] == ':') {
      opened = true;
      i += 2;
    } else if (!opened) {
      fault("command before \";:\"");
      ++i;
    } else if (c == 'H') {
      pen.MoveTo(0, 0);
      ++i;
    } else if (c == 'A' || c == 'R') {
      relative = c == 'R';
      ++i;
    } else if (c == 'E' && i + 2 < t.size() && t[i + 1] == 'C') {
      const char u = t[i + 2];
      const double mm = u == '1' ? 0.0254 : u == '5' ? 0.127 : u == 'M' ? 0.1 : u == 'N' ? 0.025 : 0;
      if (mm == 0) fault("unknown unit");
      if (mm > 0) {
        // The position stays where it is in millimetres.
        pen.x *= pen.unit / mm;
        pen.y *= pen.unit / mm;
        pen.unit = mm;
      }
      i += 3;
    } else if (c == 'U' || c == 'D') {
      ++i;
      const std::vector<double> v = NumberList(t, i);
      if (v.size() % 2) fault("odd coordinate list");
      if (c == 'U') pen.Up();
      for (size_t k = 0; k + 1 < v.size(); k += 2) {
        const double x = relative ? pen.x + v[k] : v[k], y = relative ? pen.y + v[k + 1] : v[k + 1];
        if (c == 'U')
          pen.MoveTo(x, y);
        else
          pen.DrawTo(x, y);
      }
    } else if (c == 'L' || c == 'V' || c == 'F') {
      ++i;
      double n;
      Number(t, i, &n);
      pen.Up();
    } else if (c == 'B' && i + 1 < t.size() && t[i + 1] == 'P') {
      i += 2;
      double n;
      if (!Number(t, i, &n)) fault("pressure without a value");
    } else if (c == '@') {
      pen.Up();
      ++i;
    } else {
      fault(std::string("unknown command '") + c + "'");
      ++i;
    }
  }
  r.quantumMm = pen.unit;
  DropDots(r);
  return r;
}

// GP-GL: "M" and "D" move and draw to absolute points, "O" and "E" by
// relative steps, "D" and "E" taking lists of pairs; "H" home; "SO" the
// sheet orientation, ";" clears the buffer; commands end with a comma, a
// line end or ETX. The step is the cutter's own (`stepMm`).
inline StreamReading ReadGpgl(const std::string& t, double stepMm) {
  using namespace stream_detail;
  StreamReading r;
  r.quantumMm = stepMm;
  Pen pen{&r, stepMm};
  size_t i = 0;
  auto fault = [&](const std::string& what) { r.faults.push_back(what + " at byte " + std::to_string(i)); };
  while (i < t.size() && r.faults.size() < 5) {
    const char c = t[i];
    if (c == ',' || c == ';' || c == '\x03' || c == '\r' || c == '\n' || c == ' ') {
      ++i;
    } else if (c == 'M' || c == 'D' || c == 'O' || c == 'E') {
      ++i;
      const std::vector<double> v = NumberList(t, i);
      if (v.empty() || v.size() % 2) fault("bad coordinate list");
      if (c == 'M' || c == 'O') pen.Up();
      for (size_t k = 0; k + 1 < v.size(); k += 2) {
        const bool rel = c == 'O' || c == 'E';
        const double x = rel ? pen.x + v[k] : v[k], y = rel ? pen.y + v[k + 1] : v[k + 1];
        if (c == 'M' || c == 'O')
          pen.MoveTo(x, y);
        else
          pen.DrawTo(x, y);
      }
    } else if (c == 'H') {
      pen.MoveTo(0, 0);
      ++i;
    } else if (c == 'S' && i + 1 < t.size() && t[i + 1] == 'O') {
      i += 2;
      double n;
      if (!Number(t, i, &n)) fault("orientation without a value");
    } else {
      fault(std::string("unknown command '") + c + "'");
      ++i;
    }
  }
  DropDots(r);
  return r;
}

// The PREART language: one command a line; "H" home, "L" the pressure, "M"
// and "D" move and draw to absolute points, "O" the page out.
inline StreamReading ReadPreart(const std::string& t, double stepMm) {
  using namespace stream_detail;
  StreamReading r;
  r.quantumMm = stepMm;
  Pen pen{&r, stepMm};
  std::istringstream in(t);
  std::string line;
  while (std::getline(in, line) && r.faults.size() < 5) {
    if (line.empty()) continue;
    size_t i = 1;
    if (line == "H") {
      pen.MoveTo(0, 0);
    } else if (line[0] == 'L') {
      double n;
      if (!Number(line, i, &n) || i != line.size()) r.faults.push_back("bad pressure: " + line.substr(0, 60));
    } else if (line[0] == 'M' || line[0] == 'D') {
      const std::vector<double> v = NumberList(line, i);
      if (v.size() != 2 || i != line.size()) r.faults.push_back("bad point: " + line.substr(0, 60));
      if (v.size() != 2) continue;
      if (line[0] == 'M')
        pen.MoveTo(v[0], v[1]);
      else
        pen.DrawTo(v[0], v[1]);
    } else if (line != "O") {
      r.faults.push_back("unknown command: " + line.substr(0, 60));
    }
  }
  DropDots(r);
  return r;
}

// G-code of a router or plotter: "G20"/"G21" inches or millimetres,
// "G90"/"G91" absolute or relative, "G00" positions the tool (nothing cut),
// "G01" cuts a line, "G02"/"G03" a clockwise or counter-clockwise arc whose
// centre is I, J from its start; "M2" ends the program.
inline StreamReading ReadGcode(const std::string& t) {
  using namespace stream_detail;
  StreamReading r;
  Pen pen{&r, 25.4};
  bool absolute = true, decimals3 = false;
  std::istringstream in(t);
  std::string line;
  int motion = -1;
  while (std::getline(in, line) && r.faults.size() < 5) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    double x = pen.x, y = pen.y, ci = 0, cj = 0;
    bool hasXY = false;
    size_t i = 0;
    while (i < line.size()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
      if (c == ' ') continue;
      double v = 0;
      const size_t start = i;
      if (!Number(line, i, &v)) {
        r.faults.push_back("word without a value: " + line.substr(0, 60));
        break;
      }
      const std::string text = line.substr(start, i - start);
      if (c == 'G') {
        const int g = static_cast<int>(v);
        if (g == 20) pen.unit = 25.4;
        else if (g == 21) pen.unit = 1.0;
        else if (g == 90) absolute = true;
        else if (g == 91) absolute = false;
        else if (g >= 0 && g <= 3) motion = g;
        else r.faults.push_back("unknown G word: " + line.substr(0, 60));
      } else if (c == 'M') {
        pen.Up();
      } else if (c == 'X' || c == 'Y') {
        decimals3 = decimals3 || text.find('.') != std::string::npos;
        (c == 'X' ? x : y) = absolute ? v : (c == 'X' ? pen.x : pen.y) + v;
        hasXY = true;
      } else if (c == 'I') {
        ci = v;
      } else if (c == 'J') {
        cj = v;
      } else if (c != 'F' && c != 'S' && c != 'Z') {
        r.faults.push_back(std::string("unknown word ") + c + ": " + line.substr(0, 60));
      }
    }
    if (!hasXY) continue;
    if (motion == 0) {
      pen.MoveTo(x, y);
    } else if (motion == 1) {
      pen.DrawTo(x, y);
    } else if (motion == 2 || motion == 3) {
      // The arc as points 1/16 of a degree apart at most.
      const double cx = pen.x + ci, cy = pen.y + cj;
      double a0 = std::atan2(pen.y - cy, pen.x - cx), a1 = std::atan2(y - cy, x - cx);
      const double radius = std::hypot(pen.x - cx, pen.y - cy);
      if (motion == 2 && a1 >= a0) a1 -= 2 * M_PI;
      if (motion == 3 && a1 <= a0) a1 += 2 * M_PI;
      const int n = std::max(2, static_cast<int>(std::abs(a1 - a0) / (M_PI / 2880)));
      for (int k = 1; k < n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        pen.DrawTo(cx + radius * std::cos(a), cy + radius * std::sin(a));
      }
      pen.DrawTo(x, y);
    } else {
      r.faults.push_back("coordinates without a motion: " + line.substr(0, 60));
    }
  }
  r.quantumMm = pen.unit * (decimals3 ? 0.001 : 1.0);
  DropDots(r);
  return r;
}

// HP-GL of the tangential-knife router: "PU" and "PD" take triplets, the
// knife's turn (grads) before each point, then the point, absolute; as in
// HP-GL a command ends at ';' or where the next one's two letters begin.
inline StreamReading ReadKnifeHpgl(const std::string& t, double stepMm) {
  using namespace stream_detail;
  StreamReading r;
  r.quantumMm = stepMm;
  Pen pen{&r, stepMm};
  size_t i = 0;
  while (i < t.size() && r.faults.size() < 5) {
    if (t[i] == ';' || t[i] == ',' || std::isspace(static_cast<unsigned char>(t[i]))) {
      ++i;
      continue;
    }
    const std::string op = t.substr(i, 2);
    i += 2;
    const std::vector<double> v = NumberList(t, i);
    if (op == "IN" && v.empty()) continue;
    if ((op != "PU" && op != "PD") || v.size() % 3) {
      r.faults.push_back("not a knife command: " + t.substr(i - std::min<size_t>(i, 40), 60));
      continue;
    }
    if (op == "PU") pen.Up();
    for (size_t k = 0; k + 2 < v.size(); k += 3) {
      if (op == "PU")
        pen.MoveTo(v[k + 1], v[k + 2]);
      else
        pen.DrawTo(v[k + 1], v[k + 2]);
    }
  }
  DropDots(r);
  return r;
}

// The ZEPHRA byte stream: the tool byte FB; the header A0 0D FB; five-byte
// packets of the byte 00 then Y high, Y low, X high, X low, each through the
// stream's substitution table (indexed by the byte's two hexadecimal digits
// exchanged); the packet 00 FF FF FF FF lifts the tool and the packet after
// it is where it goes down; A0 0D ends the job. Coordinates count two steps
// each.
inline StreamReading ReadZephra(const std::string& t, const std::array<unsigned char, 256>& table,
                                double stepMm) {
  using namespace stream_detail;
  StreamReading r;
  r.quantumMm = 2 * stepMm;
  Pen pen{&r, 2 * stepMm};
  std::array<int, 256> index{};
  index.fill(-1);
  for (int k = 0; k < 256; ++k) index[table[static_cast<size_t>(k)]] = k;
  auto decode = [&](unsigned char b) {
    const int k = index[b];
    return ((k & 0x0F) << 4) | (k >> 4);
  };
  const unsigned char e00 = table[0];
  bool liftNext = true;
  size_t i = 0;
  while (i < t.size() && r.faults.size() < 5) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == 0xA0 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x0D &&
        static_cast<unsigned char>(t[i + 2]) == 0xFB) {
      i += 3;
      continue;
    }
    if (b == 0xFB && e00 != 0xFB) {
      ++i;
      continue;
    }
    if (b == 0xA0 && i + 2 == t.size() && static_cast<unsigned char>(t[i + 1]) == 0x0D) break;  // the end
    if (b != e00 || i + 5 > t.size()) {
      r.faults.push_back("not a packet at byte " + std::to_string(i));
      ++i;
      continue;
    }
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = decode(static_cast<unsigned char>(t[i + 1 + static_cast<size_t>(k)]));
    i += 5;
    if (v[0] == 0xFF && v[1] == 0xFF && v[2] == 0xFF && v[3] == 0xFF) {
      pen.Up();
      liftNext = true;
      continue;
    }
    const double y = v[0] * 256 + v[1], x = v[2] * 256 + v[3];
    if (liftNext) {
      pen.MoveTo(x, y);
      liftNext = false;
    } else {
      pen.DrawTo(x, y);
    }
  }
  DropDots(r);
  return r;
}

// The substitution table of a ZEPHRA table file (256 hexadecimal bytes).
inline std::array<unsigned char, 256> ReadZephraTable(const std::filesystem::path& file) {
  std::array<unsigned char, 256> table{};
  std::istringstream in(stream_detail::ReadFile(file));
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string w;
    while (words >> w && n < 256) table[n++] = static_cast<unsigned char>(std::strtol(w.c_str(), nullptr, 16));
  }
  return table;
}

}  // namespace cutting::test
